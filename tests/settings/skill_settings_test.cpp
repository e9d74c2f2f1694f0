// The per-skill settings: caps, formula caps, base multipliers and the per-skill tables, by StatId.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "settings/settings_vars.h"
#include "settings/skill_table.h"
#include "tests/settings/feature_read_fixture.h"

namespace drav::testing {
namespace {

// By StatId, from 6 (OneHanded) to 23 (Enchanting).
enum Stat : std::uint32_t {
  // Only the first value is written out and the others count up from it, so moving or inserting a
  // name shifts all that follow. Archery is 8 and Alteration is 18.
  OneHanded = 6, TwoHanded, Archery, Block, Smithing, HeavyArmor, LightArmor, Pickpocket, Lockpicking, Sneak,
  Alchemy, Speech, Alteration, Conjuration, Destruction, Illusion, Restoration, Enchanting
};

TSkillFloats AllOf(float value) {
  TSkillFloats all;
  all.fill(value);
  return all;
}

// Narrows each UTF-16 unit up to the NUL. The result is exact for ASCII text only, which is enough
// for building section names from the skill table's suffixes.
std::string Ascii(const char16_t* text) {
  std::string out;
  for (; *text; ++text) out += static_cast<char>(*text);
  return out;
}

class SkillSettings : public FeatureRead {};

TEST_F(SkillSettings, MissingCapSectionGivesOneHundredEverywhere) {
  // The switch is on but its section is absent. That is no error: each cap takes the default of
  // 100 without a message.
  Read("[General]\nbUseSkillCaps=1\n");
  EXPECT_EQ(SkillCapArray, AllOf(100.0f));
  EXPECT_EQ(FormulaCapArray, AllOf(0.0f));  // its switch is off
  EXPECT_EQ(Texts(), std::vector<std::u16string>{});
}

TEST_F(SkillSettings, CapKeysAreReadPerSkillWithTheirMessagesInTableOrder) {
  Read("[General]\nbUseSkillCaps=1\n"
       "[skillcaps]\n"
       "iSpeech=\n"  // reported last: Speech is the last row
       "iAlteration=250\n"
       "iArchery=0\n"
       "iAlchemy=10000\n"
       "iConjuration=-1\n"
       "iBlock=10001\n"
       "iLightArmor=2.5\n"
       "iDestruction=$FA\n"
       "ILOCKPICKING=7\n"
       "iEnchanting=5\n"
       "iEnchanting=x\n"  // a later copy is never read
       "iOneHanded = 0x1F \n"
       "iIllusion=$FFFFFFFF\n"
       "iSneak\n");
  // Rejected values end at the same 100 as keys that are not in the file. The bare iSneak line
  // counts as a missing key, so it gives no message, while "iSpeech=" has an empty value and does.
  TSkillFloats expected = AllOf(100.0f);
  expected[SkillIndex(Alteration)] = 250.0f;
  // Both ends of the range are accepted, 0 here and 10000 for Alchemy; their neighbours -1 and
  // 10001 are refused.
  expected[SkillIndex(Archery)] = 0.0f;
  expected[SkillIndex(Alchemy)] = 10000.0f;
  // "$" and "0x" both mark hexadecimal: $FA is 15 * 16 + 10 = 250, and 0x1F for OneHanded is 16 +
  // 15 = 31.
  expected[SkillIndex(Destruction)] = 250.0f;
  expected[SkillIndex(Lockpicking)] = 7.0f;
  expected[SkillIndex(Enchanting)] = 5.0f;
  expected[SkillIndex(OneHanded)] = 31.0f;
  EXPECT_EQ(SkillCapArray, expected);
  // The messages follow the rows of the skill table, which is neither the file's order nor that of
  // StatId: Conjuration (19) comes before Block (9). Each quotes the value as it was written, so
  // an empty one leaves a message that starts with a space.
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{
                         u"-1 is not a valid value for iConjuration.",
                         u"10001 is not a valid value for iBlock.",
                         u"2.5 is not a valid value for iLightArmor.",
                         u"$FFFFFFFF is not a valid value for iIllusion.",
                         u" is not a valid value for iSpeech.",
                     }));
  ExpectErrorBoxes();
}

TEST_F(SkillSettings, FormulaCapsAloneLeaveSkillCapsAtLoadValues) {
  // Both sections use the same key names, so only the section tells the two caps apart. The 5
  // under [SkillCaps] must not reach either array, because that setting's switch is not on.
  Read("[General]\nbUseSkillFormulaCaps=1\n[SkillCaps]\niArchery=5\n[SkillFormulaCaps]\niArchery=7\niSpeech=x\n");
  TSkillFloats expected = AllOf(100.0f);
  expected[SkillIndex(Archery)] = 7.0f;
  EXPECT_EQ(FormulaCapArray, expected);
  // 0 and not 100: the default of 100 is filled in only when the setting is read.
  EXPECT_EQ(SkillCapArray, AllOf(0.0f));
  EXPECT_EQ(Texts(), std::vector<std::u16string>{u"x is not a valid value for iSpeech."});
}

TEST_F(SkillSettings, HeadGivesUsePCLevelAndBaseMultipliers) {
  Read("[General]\nbUseSkillExpGainMults=1\n"
       "[SkillExpGainMults]\n"
       "bUsePCLevelNotBaseSkillLevel=TRUE\n"
       "fAlteration=0\n"
       "fArchery=10000.0\n"
       "fAlchemy=10000.5\n"
       "fBlock=2.5\n"
       "fsneak=0.125\n"
       "fSpeech=1,5\n");
  // A multiplier that is missing or refused becomes 1, where a cap would become 100. Alchemy
  // (10000.5) and Speech (a decimal comma) end up here.
  TSkillFloats expected = AllOf(1.0f);
  expected[SkillIndex(Alteration)] = 0.0f;
  expected[SkillIndex(Archery)] = 10000.0f;
  expected[SkillIndex(Block)] = 2.5f;
  // The key was written "fsneak", so letter case does not matter. 0.125 and 2.5 have exact binary
  // forms, which lets whole arrays be compared with ==.
  expected[SkillIndex(Sneak)] = 0.125f;
  EXPECT_EQ(GainMultSettings.UsePCLevel, 1);
  EXPECT_EQ(GainMultSettings.BaseMults, expected);
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{
                         u"10000.5 is not a valid value for fAlchemy.",
                         u"1,5 is not a valid value for fSpeech.",
                     }));
}

TEST_F(SkillSettings, UsePCLevelMissingOrInvalidIsFalse) {
  Read("[General]\nbUseSkillExpGainMults=1\nbUsePCLevelSkillExpMults=1\n"
       "[SkillExpGainMults]\nfArchery=2\n"
       "[PCLevelSkillExpMults]\nbUsePCLevelNotBaseSkillLevel=yes\n");
  // The key is missing from this section, which is silent; "yes" in the other section is refused
  // with a message. Both end as 0.
  EXPECT_EQ(GainMultSettings.UsePCLevel, 0);
  EXPECT_EQ(PcLevelMultSettings.UsePCLevel, 0);
  EXPECT_EQ(PcLevelMultSettings.BaseMults, AllOf(1.0f));
  EXPECT_EQ(Texts(), std::vector<std::u16string>{u"yes is not a valid value for bUsePCLevelNotBaseSkillLevel."});
}

TEST_F(SkillSettings, EachSkillSectionFillsTheTableOfItsStatId) {
  // Every per-skill section holds one line whose level and multiplier name the skill's StatId.
  for (const char* head : {"SkillExpGainMults", "PCLevelSkillExpMults"}) {
    SCOPED_TRACE(head);
    // Both passes write the same global settings, so each starts from reset variables.
    ResetFeatureVariables();
    std::string file = "[General]\nbUseSkillExpGainMults=1\nbUsePCLevelSkillExpMults=1\n";
    // The sections are generated from the skill table. A row with StatId 8 gets the line "8=8.5",
    // so an entry that lands in the wrong table shows by its level whose it was.
    for (const SkillRow& row : SkillTable)
      file += "[" + std::string(head) + "\\" + Ascii(row.Suffix) + "]\n" + std::to_string(row.StatId) + "=" +
              std::to_string(row.StatId) + ".5\n";
    Read(file);
    const bool gain = std::string(head) == "SkillExpGainMults";
    // Both switches are on, but only one head has sections in the file. Checking the other
    // settings as well catches a section that is read under the wrong head.
    const TSkillTableEx& read = gain ? GainMultSettings : PcLevelMultSettings;
    const TSkillTableEx& other = gain ? PcLevelMultSettings : GainMultSettings;
    for (std::uint32_t id = FirstSkillId; id <= LastSkillId; ++id) {
      const TMultTable& table = read.Tables[SkillIndex(id)];
      // Fatal on purpose, since the next checks read entry 0.
      ASSERT_EQ(table.size(), 1u) << "StatId " << id;
      EXPECT_EQ(table[0].Level, id);
      EXPECT_EQ(table[0].Multiplier, static_cast<float>(id) + 0.5f);
      EXPECT_TRUE(other.Tables[SkillIndex(id)].empty()) << "StatId " << id;
    }
    EXPECT_EQ(read.BaseMults, AllOf(1.0f));  // no head section
    EXPECT_EQ(other.BaseMults, AllOf(1.0f));
    EXPECT_EQ(Texts(), std::vector<std::u16string>{});
  }
}

TEST_F(SkillSettings, MisnamedOrMissingSkillSectionLeavesItsTableEmpty) {
  // "\\" in the literal is one backslash in the file. The section with a forward slash is not
  // taken for OneHanded's, while the lower-case one is found for TwoHanded. The head's own
  // fOneHanded=3 is read either way.
  Read("[General]\nbUseSkillExpGainMults=1\n"
       "[SkillExpGainMults]\nfOneHanded=3\n"
       "[SkillExpGainMults/OneHanded]\n5=2\n"
       "[skillexpgainmults\\twohanded]\n5=2\n");
  EXPECT_EQ(GainMultSettings.BaseMults[SkillIndex(OneHanded)], 3.0f);
  EXPECT_TRUE(GainMultSettings.Tables[SkillIndex(OneHanded)].empty());
  EXPECT_EQ(GainMultSettings.Tables[SkillIndex(TwoHanded)].size(), 1u);
  for (std::uint32_t id = FirstSkillId; id <= LastSkillId; ++id) {
    if (id == TwoHanded) continue;
    EXPECT_TRUE(GainMultSettings.Tables[SkillIndex(id)].empty()) << "StatId " << id;
  }
}

TEST_F(SkillSettings, SwitchedOffSettingsKeepTheirLoadValuesAndStaySilent) {
  // Nearly every section holds a bad value that would raise a message and a good one that would
  // change a variable, so a read despite the switch would show up below.
  Read("[General]\nbUseSkillCaps=0\nbUseSkillFormulaCaps=0\nbUseSkillExpGainMults=0\nbUsePCLevelSkillExpMults=0\n"
       "[SkillCaps]\niArchery=x\n[SkillFormulaCaps]\niArchery=x\n"
       "[SkillExpGainMults]\nbUsePCLevelNotBaseSkillLevel=1\nfArchery=x\n[SkillExpGainMults\\Archery]\n0=x\n5=2\n"
       "[PCLevelSkillExpMults]\nbUsePCLevelNotBaseSkillLevel=1\nfArchery=x\n"
       "[PCLevelSkillExpMults\\Archery]\n0=x\n5=2\n");
  EXPECT_EQ(SkillCapArray, AllOf(0.0f));
  EXPECT_EQ(FormulaCapArray, AllOf(0.0f));
  for (const TSkillTableEx* settings : {&GainMultSettings, &PcLevelMultSettings}) {
    EXPECT_EQ(settings->UsePCLevel, 0);
    // 0 is the load value; a setting that is switched on without a head section would hold 1 here.
    EXPECT_EQ(settings->BaseMults, AllOf(0.0f));
    for (const TMultTable& table : settings->Tables) EXPECT_TRUE(table.empty());
  }
  EXPECT_EQ(Texts(), std::vector<std::u16string>{});
}

TEST_F(SkillSettings, MessagesFollowHeadThenSkillSectionsInTableOrder) {
  // The file lists everything in reverse; the messages come in reading order.
  Read("[General]\nbUseSkillExpGainMults=1\nbUsePCLevelSkillExpMults=1\n"
       "[PCLevelSkillExpMults\\Alteration]\n0=1\n"
       "[PCLevelSkillExpMults]\nfAlteration=x\n"
       "[SkillExpGainMults\\Speech]\n2=x\n"
       "[SkillExpGainMults\\Alteration]\nbare\n"
       "[SkillExpGainMults]\nfSpeech=-1\nfAlteration=x\nbUsePCLevelNotBaseSkillLevel=no\n");
  // One setting is finished before the next begins: its head with the flag first, then the
  // multipliers in table order, then its skill sections. The two fAlteration messages are
  // identical, and only their position tells which head each belongs to. A bad level quotes the
  // whole line ("bare", "0=1"), and so does a bad multiplier ("2=x").
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{
                         u"no is not a valid value for bUsePCLevelNotBaseSkillLevel.",
                         u"x is not a valid value for fAlteration.",
                         u"-1 is not a valid value for fSpeech.",
                         u"bare is not a correct Level value for [SkillExpGainMults\\Alteration].",
                         u"2=x is not a correct Multiplier value for [SkillExpGainMults\\Speech].",
                         u"x is not a valid value for fAlteration.",
                         u"0=1 is not a correct Level value for [PCLevelSkillExpMults\\Alteration].",
                     }));
  ExpectErrorBoxes();
}

}  // namespace
}  // namespace drav::testing
