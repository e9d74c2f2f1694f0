// ReadSettings: the file's presence and loading, both modes, General, the feature order, EnchanterCaps,
// failures and their clean-up, and the order of messages.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "settings/conversions.h"
#include "settings/messages.h"
#include "settings/read_settings.h"
#include "settings/settings_vars.h"
#include "settings/skill_table.h"
#include "tests/settings/fake_settings_host.h"
#include "tests/settings/feature_read_fixture.h"

namespace drav {
namespace {

using testing::Bytes;
using testing::FakeSettingsHost;
using testing::RecordedMessage;
using testing::Utf8;

// The expected messages are spelled out in full, so a change to text, title or flags fails here.
// The path in this one is fixed: the same record is expected whichever directory ReadSettings is
// given.
const RecordedMessage MissingFile{u".\\Data\\SKSE\\Plugins\\SKSE_Drav_Halvorn.ini file not found.",
                                  u"Warning: Skyrim Wendrell Halvorn", 0x30};
// The answer to a QuickRead that ends with bAutoUpdate at 0, whether the key is off, missing or
// invalid.
const RecordedMessage Refusal{
    u"SKSE Wendrell Halvorn does not support this Skyrim Version.\r\n"
    u"You can enable the AutoUpdate functionality by setting bAutoUpdate=1 inside the SKSE_Drav_Halvorn.ini file.",
    u"Error: Plugin not enabled", 0x10};
// Expected whenever loading fails or an exception interrupts the read. It has the title of the
// refusal, so only the text tells the two apart.
const RecordedMessage ReadError{
    u"SKSE Wendrell Halvorn encountered an error while attempting to read SKSE_Drav_Halvorn.ini.",
    u"Error: Plugin not enabled", 0x10};

RecordedMessage Invalid(std::u16string_view value, std::u16string_view key) {
  return {std::u16string(value) + u" is not a valid value for " + std::u16string(key) + u".",
          u"Error: Skyrim Wendrell Halvorn", 0x10};
}

// In the order in which ReadSettings reads the switches. SwitchNames runs parallel to this array
// and is paired with it by index, so a new switch must go into both at the same position.
std::uint8_t* const Switches[] = {
    &bUseSkillFormulaCaps,           &bUseSkillCaps,         &bUseSkillExpGainMults, &bUsePCLevelSkillExpMults,
    &bUsePerksAtLevelUp,             &bUseHealthAtLevelUp,   &bUseMagickaAtLevelUp,  &bUseStaminaAtLevelUp,
    &bUseCarryWeightAtHealthLevelUp, &bUseCarryWeightAtMagickaLevelUp, &bUseCarryWeightAtStaminaLevelUp,
    &bUseEnchanterCaps,
};
const char* const SwitchNames[] = {
    "bUseSkillFormulaCaps",           "bUseSkillCaps",        "bUseSkillExpGainMults", "bUsePCLevelSkillExpMults",
    "bUsePerksAtLevelUp",             "bUseHealthAtLevelUp",  "bUseMagickaAtLevelUp",  "bUseStaminaAtLevelUp",
    "bUseCarryWeightAtHealthLevelUp", "bUseCarryWeightAtMagickaLevelUp", "bUseCarryWeightAtStaminaLevelUp",
    "bUseEnchanterCaps",
};

// Widens char by char, which is right for ASCII text such as the switch names but would not decode
// UTF-8.
std::u16string Wide(std::string_view text) { return {text.begin(), text.end()}; }

// Every settings variable back to its load-time value.
class ReadSettingsTest : public ::testing::Test {
 protected:
  // The settings are global variables, so values from one test would otherwise reach the next.
  // EncodingsReadAlike also calls this between its passes.
  void SetUp() override {
    drav::testing::ResetFeatureVariables();
    iIniFileVersion = 0;
    bEnabled = 0;
    bAutoUpdate = 0;
    for (std::uint8_t* s : Switches) *s = 0;
    SetConversionSettings();
  }

  // Neither clears the recorded messages nor resets the variables, so a test that reads more than
  // once sees both accumulate unless it clears them itself.
  bool Read(bool quickRead, std::string_view text) {
    host.SetText(text);
    return ReadSettings(quickRead, host, u"C:\\Game\\Data\\SKSE\\Plugins\\");
  }

  FakeSettingsHost host;
};

TEST_F(ReadSettingsTest, PathIsDirectoryAndFileName) {
  ReadSettings(false, host, u"D:\\dir\\");
  ReadSettings(true, host, u"");
  // The directory and the file name are simply joined, with no separator added: "X:" gives
  // "X:SKSE_Drav_Halvorn.ini". A caller must therefore pass the trailing backslash.
  ReadSettings(false, host, u"X:");
  EXPECT_EQ(host.LoadedPaths, (std::vector<std::u16string>{u"D:\\dir\\SKSE_Drav_Halvorn.ini",
                                                           u"SKSE_Drav_Halvorn.ini", u"X:SKSE_Drav_Halvorn.ini"}));
}

// A full read treats a missing file as an empty one: it warns, stores the defaults and still
// succeeds.
TEST_F(ReadSettingsTest, MissingFileFullRead) {
  iMaxEnchantingLevelForCharges = 5;
  EXPECT_TRUE(ReadSettings(false, host, u"C:\\elsewhere\\"));
  EXPECT_EQ(host.Messages, (std::vector<RecordedMessage>{MissingFile}));
  EXPECT_EQ(iIniFileVersion, 0);
  EXPECT_EQ(bEnabled, 0);
  EXPECT_EQ(bAutoUpdate, 0);
  for (std::uint8_t* s : Switches) EXPECT_EQ(*s, 0);
  EXPECT_EQ(iMaxEnchantingLevelForCharges, 5);  // its switch is off: not read
}

TEST_F(ReadSettingsTest, MissingFileQuickRead) {
  // The missing file leaves bAutoUpdate at 0, so the warning is followed by the refusal and the
  // result is false, where the full read returns true.
  EXPECT_FALSE(ReadSettings(true, host, u""));
  EXPECT_EQ(host.Messages, (std::vector<RecordedMessage>{MissingFile, Refusal}));
}

// The result of a QuickRead depends on bAutoUpdate alone: the first file is accepted although
// bEnabled is 0, the second is refused although bEnabled is 1. The invalid iAlteration stays
// unreported because the feature sections are not read in this mode.
TEST_F(ReadSettingsTest, QuickReadAcceptsOnlyWithAutoUpdate) {
  const char* const file =
      "[General]\niIniFileVersion=3\nbEnabled=0\nbAutoUpdate=1\nbUseSkillCaps=1\n[SkillCaps]\niAlteration=x\n";
  EXPECT_TRUE(Read(true, file));
  EXPECT_TRUE(host.Messages.empty());
  EXPECT_EQ(iIniFileVersion, 3);
  EXPECT_EQ(bAutoUpdate, 1);
  EXPECT_EQ(bUseSkillCaps, 0);  // a QuickRead reads nothing more

  host.Messages.clear();
  EXPECT_FALSE(Read(true, "[General]\niIniFileVersion=2\nbEnabled=1\nbAutoUpdate=0\n"));
  EXPECT_EQ(host.Messages, (std::vector<RecordedMessage>{Refusal}));
  // The three keys are stored before the refusal, and refusing does not undo them.
  EXPECT_EQ(iIniFileVersion, 2);
  EXPECT_EQ(bEnabled, 1);
  EXPECT_EQ(bAutoUpdate, 0);
}

TEST_F(ReadSettingsTest, QuickReadReportsItsKeysThenRefuses) {
  // "on" is not a boolean word, so bAutoUpdate falls back to 0 and causes the refusal.
  // bUseSkillCaps is just as invalid but yields no message, since a QuickRead stops after its own
  // three keys.
  EXPECT_FALSE(Read(true, "[General]\niIniFileVersion=3.0\nbEnabled=yes\nbAutoUpdate=on\nbUseSkillCaps=bad\n"));
  EXPECT_EQ(host.Messages, (std::vector<RecordedMessage>{Invalid(u"3.0", u"iIniFileVersion"),
                                                         Invalid(u"yes", u"bEnabled"), Invalid(u"on", u"bAutoUpdate"),
                                                         Refusal}));
}

TEST_F(ReadSettingsTest, FullReadReportsTheQuickReadKeysAgain) {
  const char* const file = "[General]\niIniFileVersion=x\nbAutoUpdate=1\n";
  EXPECT_TRUE(Read(true, file));
  EXPECT_TRUE(Read(false, file));
  // The full read starts over from the file instead of reusing what the QuickRead found, so a user
  // with a bad version value sees the same message twice.
  EXPECT_EQ(host.Messages,
            (std::vector<RecordedMessage>{Invalid(u"x", u"iIniFileVersion"), Invalid(u"x", u"iIniFileVersion")}));
}

TEST_F(ReadSettingsTest, EnabledValues) {
  struct Case {
    const char* Line;  // the line under [General], or none
    std::uint8_t Expected;
    const char16_t* Reported;  // the value text of the message, or none
  };
  // Numbers count by being zero or not, even outside the range of a double: 1e400 is true and
  // 0e999999 is false. Quotes are part of the value, so a quoted 1 is invalid. A bare key or a
  // commented-out line counts as missing and is silent, while an empty value is reported.
  const std::vector<Case> cases{
      {"bEnabled=1", 1, nullptr},       {"bEnabled=2", 1, nullptr},     {"bEnabled=-1", 1, nullptr},
      {"bEnabled=0.5", 1, nullptr},     {"bEnabled=TRUE", 1, nullptr},  {"bEnabled=true", 1, nullptr},
      {"BENABLED = true", 1, nullptr},  {"bEnabled=1e400", 1, nullptr}, {"bEnabled=0", 0, nullptr},
      {"bEnabled=0.0", 0, nullptr},     {"bEnabled=.", 0, nullptr},     {"bEnabled=false", 0, nullptr},
      {"bEnabled=0e999999", 0, nullptr}, {"bEnabled=yes", 0, u"yes"},   {"bEnabled=on", 0, u"on"},
      {"bEnabled=", 0, u""},            {"bEnabled =   ", 0, u""},      {"bEnabled=1 ; on", 0, u"1 ; on"},
      {"bEnabled", 0, nullptr},         {"; bEnabled=1", 0, nullptr},   {"#bEnabled=1", 0, nullptr},
      {"bEnabled=\"1\"", 0, u"\"1\""},
  };
  for (const Case& c : cases) {
    // 7 is neither possible result, so an expected 0 proves that the default was actually stored
    // and not just left over.
    bEnabled = 7;
    host.Messages.clear();
    // The header is in lower case here, which also checks that section names match regardless of
    // case.
    EXPECT_TRUE(Read(false, std::string("[general]\n") + c.Line + "\n")) << c.Line;
    EXPECT_EQ(bEnabled, c.Expected) << c.Line;
    const std::vector<RecordedMessage> expected =
        c.Reported ? std::vector<RecordedMessage>{Invalid(c.Reported, u"bEnabled")} : std::vector<RecordedMessage>{};
    EXPECT_EQ(host.Messages, expected) << c.Line;
  }
}

TEST_F(ReadSettingsTest, IniFileVersionValues) {
  // A bare x marks hexadecimal just as $ and 0x do. The check on the message count below takes an
  // expected 0 to mean "reported", so a valid 0 cannot be added to this table without a flag of
  // its own.
  const std::vector<std::pair<const char*, std::int32_t>> cases{
      {"3", 3}, {"$3", 3}, {"x3", 3}, {"0x3", 3}, {"+3", 3}, {"03", 3}, {"3.0", 0}, {"-3", 0}, {"10001", 0},
  };
  for (const auto& [value, expected] : cases) {
    host.Messages.clear();
    EXPECT_TRUE(Read(false, std::string("[General]\niIniFileVersion=") + value + "\n"));
    EXPECT_EQ(iIniFileVersion, expected) << value;
    EXPECT_EQ(host.Messages.size(), expected == 0 ? 1u : 0u) << value;
  }
}

TEST_F(ReadSettingsTest, SectionsAsUsersWriteThem) {
  struct Case {
    const char* Name;
    const char* File;
    std::uint8_t Enabled;
  };
  // Only the first section of a name is used, even for keys that appear solely in a later one. A
  // header followed by other text opens no section: it stays an ordinary line, and the keys after
  // it belong to the section already open.
  const std::vector<Case> cases{
      {"two General sections: only the first counts", "[General]\nbAutoUpdate=1\n[General]\nbEnabled=1\n", 0},
      {"the second General does not override", "[General]\nbEnabled=1\n[GENERAL]\nbEnabled=0\n", 1},
      {"a header with a comment opens none", "[Other]\n[General] ; main\nbEnabled=1\n", 0},
      {"the lines go to the section before it", "[General]\n[Other] ; x\nbEnabled=1\n", 1},
      {"keys before the first header", "bEnabled=1\n[General]\n", 0},
      {"a bare key name", "[General]\nbEnabled\n", 0},
      {"the first of two lines counts", "[General]\nbEnabled=1\nbEnabled=bad\n", 1},
      {"CR line ends", "[General]\rbEnabled=1\r", 1},
      {"tabs and blanks", "\t[ General ]\t\r\n\t bEnabled\t=\t1 \r\n", 1},
  };
  for (const Case& c : cases) {
    host.Messages.clear();
    EXPECT_TRUE(Read(false, c.File)) << c.Name;
    EXPECT_EQ(bEnabled, c.Enabled) << c.Name;
    EXPECT_TRUE(host.Messages.empty()) << c.Name;
  }
}

TEST_F(ReadSettingsTest, NulEndsTheText) {
  // The length must be given, because a string built from the literal alone would stop at the NUL.
  // It is 10 for the header, 11 for the bEnabled line, 1 for the NUL and 14 for the rest, 36 in
  // all.
  EXPECT_TRUE(Read(false, std::string("[General]\nbEnabled=1\n\0bAutoUpdate=1\n", 36)));
  EXPECT_EQ(bEnabled, 1);
  EXPECT_EQ(bAutoUpdate, 0);
}

TEST_F(ReadSettingsTest, EncodingsReadAlike) {
  // The accented value is invalid on purpose: its message shows whether the non-ASCII characters
  // were decoded correctly, which the numeric keys could not reveal.
  const std::u16string text =
      u"[General]\r\niIniFileVersion=3\r\nbEnabled=\u00E9t\u00E9\r\nbAutoUpdate=True\r\nbUseEnchanterCaps=1\r\n"
      u"[EnchanterCaps]\r\niMaxEnchantingLevelForCharges=250\r\n";
  // Three of the byte sequences start with their byte order mark. The ANSI one has none, and
  // without a mark the bytes go through the host's code page.
  std::vector<std::uint8_t> le{0xFF, 0xFE}, be{0xFE, 0xFF}, ansi, utf8{0xEF, 0xBB, 0xBF};
  for (char16_t c : text) {
    le.insert(le.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8)});
    be.insert(be.end(), {static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
    ansi.push_back(static_cast<std::uint8_t>(c));  // the fake's code page is Latin-1
    if (c < 0x80) {
      utf8.push_back(static_cast<std::uint8_t>(c));
    } else {
      // The two-byte form is enough for this text and reaches up to U+07FF. U+00E9 becomes C3 A9:
      // 0xC0 with the upper bits 3, then 0x80 with the lower bits 0x29.
      utf8.insert(utf8.end(), {static_cast<std::uint8_t>(0xC0 | (c >> 6)), static_cast<std::uint8_t>(0x80 | (c & 0x3F))});
    }
  }
  for (const auto& bytes : {ansi, le, be, utf8}) {
    // Without the reset, values stored from the previous encoding could hide a failure of this
    // one.
    SetUp();
    host.Messages.clear();
    host.File = bytes;
    EXPECT_TRUE(ReadSettings(false, host, u""));
    EXPECT_EQ(host.Messages, (std::vector<RecordedMessage>{Invalid(u"\u00E9t\u00E9", u"bEnabled")}));
    EXPECT_EQ(iIniFileVersion, 3);
    EXPECT_EQ(bAutoUpdate, 1);
    // The file has no such key, so this is the default of the section that was switched on.
    EXPECT_EQ(iMaxEnchantingLevelForMagnitude, 199);
    EXPECT_EQ(iMaxEnchantingLevelForCharges, 250);
  }
}

TEST_F(ReadSettingsTest, MalformedUtf8ReadsAsEmptyWithoutMessage) {
  iIniFileVersion = 3;
  bEnabled = 1;
  bUseEnchanterCaps = 1;
  // C0 AF is not valid UTF-8. It comes after correct lines, yet none of them takes effect:
  // decoding gives the whole text or nothing. The variables are preset so that the zeros below
  // must come from the read.
  host.File = Bytes("\xEF\xBB\xBF[General]\niIniFileVersion=3\nbEnabled=1\nbUseEnchanterCaps=1\n\xC0\xAF\n");
  EXPECT_TRUE(ReadSettings(false, host, u""));
  EXPECT_TRUE(host.Messages.empty());
  EXPECT_EQ(iIniFileVersion, 0);
  EXPECT_EQ(bEnabled, 0);
  EXPECT_EQ(bUseEnchanterCaps, 0);
}

TEST_F(ReadSettingsTest, SwitchesAreReadInTheirOrder) {
  std::string file = "[General]\n";
  // Each value contains the name of its switch, so a message paired with the wrong key would show.
  // All of them being invalid leaves the switches at 0, and no feature section adds messages.
  for (const char* name : SwitchNames) file += std::string(name) + "=bad " + name + "\n";
  // Dropping the first 10 characters removes the "[General]" line, so that bEnabled can go ahead
  // of the switches under a single header.
  EXPECT_TRUE(Read(false, "[General]\nbEnabled=bad\n" + file.substr(10)));
  std::vector<RecordedMessage> expected{Invalid(u"bad", u"bEnabled")};
  for (const char* name : SwitchNames) expected.push_back(Invalid(u"bad " + Wide(name), Wide(name)));
  EXPECT_EQ(host.Messages, expected);
}

TEST_F(ReadSettingsTest, EverySwitchIsStoredAsZeroOrOne) {
  std::string file = "[General]\n";
  // -2.5 is non-zero, so it must be stored as 1, neither cut to an integer nor kept as a raw byte.
  for (const char* name : SwitchNames) file += std::string(name) + "=-2.5\n";
  file += "[EnchanterCaps]\n";
  EXPECT_TRUE(Read(false, file));
  for (std::size_t i = 0; i < std::size(Switches); ++i) EXPECT_EQ(*Switches[i], 1) << SwitchNames[i];
}

// One invalid entry in every feature section: the messages come in the table's order.
TEST_F(ReadSettingsTest, FeatureSectionsInTheirOrder) {
  std::string file = "[General]\n";
  for (const char* name : SwitchNames) file += std::string(name) + "=1\n";
  // The sections stand in exactly the reverse of the order in which they are read, so the expected
  // messages cannot come about by following the file.
  file +=
      "[EnchanterCaps]\niMaxEnchantingLevelForMagnitude=-1\niMaxEnchantingLevelForCharges=250\n"
      "[CarryWeightAtStaminaLevelUp]\nCWS\n"
      "[CarryWeightAtMagickaLevelUp]\nCWM\n"
      "[CarryWeightAtHealthLevelUp]\nCWH\n"
      "[StaminaAtLevelUp]\nST\n"
      "[MagickaAtLevelUp]\nMA\n"
      "[HealthAtLevelUp]\nHE\n"
      "[PerksAtLevelUp]\nPE\n"
      "[PCLevelSkillExpMults]\nfSpeech=pc\n"
      "[SkillExpGainMults]\nfSpeech=gain\n"
      "[SkillFormulaCaps]\niSpeech=formula\n"
      "[SkillCaps]\niSpeech=caps\n";
  EXPECT_TRUE(Read(false, file));
  // The skill caps come before the formula caps here, although their switches are read the other
  // way round. The order of the switches and the order of the feature readers are separate.
  std::vector<std::u16string> expected{
      u"caps is not a valid value for iSpeech.",
      u"formula is not a valid value for iSpeech.",
      u"gain is not a valid value for fSpeech.",
      u"pc is not a valid value for fSpeech.",
      u"PE is not a correct Level value for [PerksAtLevelUp].",
      u"HE is not a correct Level value for [HealthAtLevelUp].",
      u"MA is not a correct Level value for [MagickaAtLevelUp].",
      u"ST is not a correct Level value for [StaminaAtLevelUp].",
      u"CWH is not a correct Level value for [CarryWeightAtHealthLevelUp].",
      u"CWM is not a correct Level value for [CarryWeightAtMagickaLevelUp].",
      u"CWS is not a correct Level value for [CarryWeightAtStaminaLevelUp].",
      u"-1 is not a valid value for iMaxEnchantingLevelForMagnitude.",
  };
  EXPECT_EQ(host.Texts(), expected);
  EXPECT_EQ(iMaxEnchantingLevelForMagnitude, 199);
  // The invalid magnitude does not stop the section: the next key is still read and stored.
  EXPECT_EQ(iMaxEnchantingLevelForCharges, 250);
}

// Each section lands in its own variable; the carry-weight tables hold floats.
TEST_F(ReadSettingsTest, FeatureSectionsFillTheirVariables) {
  std::string file = "[General]\n";
  for (const char* name : SwitchNames) file += std::string(name) + "=1\n";
  // Every section sets a value of its own, so a reader that wrote into another feature's variable
  // would be caught.
  file +=
      "[SkillCaps]\niSmithing=150\n[SkillFormulaCaps]\niSmithing=120\n"
      "[SkillExpGainMults]\nfSmithing=2.5\n[SkillExpGainMults\\Smithing]\n5=3\n"
      "[PCLevelSkillExpMults]\nbUsePCLevelNotBaseSkillLevel=1\nfSmithing=0.5\n[PCLevelSkillExpMults\\Smithing]\n7=4\n"
      "[PerksAtLevelUp]\n2=3\n"
      "[HealthAtLevelUp]\n2=11\n[MagickaAtLevelUp]\n2=12\n[StaminaAtLevelUp]\n2=13\n"
      "[CarryWeightAtHealthLevelUp]\n2=21\n[CarryWeightAtMagickaLevelUp]\n2=22\n[CarryWeightAtStaminaLevelUp]\n2=23\n"
      "[EnchanterCaps]\niMaxEnchantingLevelForMagnitude=300\niMaxEnchantingLevelForCharges=10000\n";
  EXPECT_TRUE(Read(false, file));
  EXPECT_TRUE(host.Messages.empty()) << Utf8(host.Messages.empty() ? u"" : host.Messages[0].Text);
  // The skill arrays are indexed by the result of SkillIndex, not by the skill number itself.
  const std::size_t smithing = SkillIndex(10);
  EXPECT_EQ(SkillCapArray[smithing], 150.0f);
  EXPECT_EQ(FormulaCapArray[smithing], 120.0f);
  EXPECT_EQ(GainMultSettings.BaseMults[smithing], 2.5f);
  // An ASSERT, because the next line indexes the table and must not run if it is empty.
  ASSERT_EQ(GainMultSettings.Tables[smithing].size(), 1u);
  EXPECT_EQ(GainMultSettings.Tables[smithing][0].Level, 5);
  // Only [PCLevelSkillExpMults] sets the flag, so 0 here and 1 below show that the two settings do
  // not share it.
  EXPECT_EQ(GainMultSettings.UsePCLevel, 0);
  EXPECT_EQ(PcLevelMultSettings.UsePCLevel, 1);
  EXPECT_EQ(PcLevelMultSettings.BaseMults[smithing], 0.5f);
  ASSERT_EQ(PcLevelMultSettings.Tables[smithing].size(), 1u);
  EXPECT_EQ(PcLevelMultSettings.Tables[smithing][0].Level, 7);
  // The perk table starts at level 2, so the line "2=3" lands in element 0.
  EXPECT_EQ(PerkTable[0], 3.0f);
  // Points is a 32-bit field with two meanings. The health, magicka and stamina tables hold plain
  // integers, while the carry-weight tables hold the bits of a float, so 21 is stored as
  // 0x41A80000. Code that reads a table must know which kind it has.
  const std::pair<const TEnergyTable*, std::uint32_t> tables[] = {
      {&HealthTable, 11u},
      {&MagickaTable, 12u},
      {&StaminaTable, 13u},
      {&CarryWeightHealthTable, std::bit_cast<std::uint32_t>(21.0f)},
      {&CarryWeightMagickaTable, std::bit_cast<std::uint32_t>(22.0f)},
      {&CarryWeightStaminaTable, std::bit_cast<std::uint32_t>(23.0f)},
  };
  for (const auto& [table, points] : tables) {
    ASSERT_EQ(table->size(), 1u);
    EXPECT_EQ((*table)[0].Level, 2);
    EXPECT_EQ((*table)[0].Points, points);
  }
  EXPECT_EQ(iMaxEnchantingLevelForMagnitude, 300);
  EXPECT_EQ(iMaxEnchantingLevelForCharges, 10000);
}

TEST_F(ReadSettingsTest, SwitchedOffSectionsAreNotRead) {
  // The preset values differ from anything the file or the defaults would give, so they survive
  // only if the sections are skipped altogether. Their bad lines must go unreported too.
  SkillCapArray.fill(7.0f);
  HealthTable = {{3, 4}};
  iMaxEnchantingLevelForMagnitude = 5;
  iMaxEnchantingLevelForCharges = 6;
  EXPECT_TRUE(Read(false,
                   "[General]\nbUseSkillCaps=0\nbUseHealthAtLevelUp=0\n"
                   "[SkillCaps]\niSpeech=bad\n[HealthAtLevelUp]\nbad\n[EnchanterCaps]\niMaxEnchantingLevelForCharges=bad\n"));
  EXPECT_TRUE(host.Messages.empty());
  EXPECT_EQ(SkillCapArray[0], 7.0f);
  EXPECT_EQ(HealthTable.size(), 1u);
  EXPECT_EQ(iMaxEnchantingLevelForMagnitude, 5);
  EXPECT_EQ(iMaxEnchantingLevelForCharges, 6);
}

TEST_F(ReadSettingsTest, EnchanterCaps) {
  struct Case {
    const char* Value;
    std::int32_t Expected;
    bool Reported;
  };
  const std::vector<Case> cases{
      {"10000", 10000, false}, {"0", 0, false}, {"10001", 199, true}, {"-1", 199, true}, {"$FFFFFFFF", 199, true},
      {"$2710", 10000, false}, {"1.5", 199, true},
  };
  for (const Case& c : cases) {
    host.Messages.clear();
    EXPECT_TRUE(Read(false, std::string("[General]\nbUseEnchanterCaps=1\n[EnchanterCaps]\niMaxEnchantingLevelForCharges=") +
                                c.Value + "\n"));
    // The magnitude key is absent in each case, so it takes 199 silently, whatever happens to the
    // charges key.
    EXPECT_EQ(iMaxEnchantingLevelForMagnitude, 199) << c.Value;
    EXPECT_EQ(iMaxEnchantingLevelForCharges, c.Expected) << c.Value;
    EXPECT_EQ(host.Messages.size(), c.Reported ? 1u : 0u) << c.Value;
  }
  host.Messages.clear();
  // Presetting 1 shows that 199 is written by the read. With the switch on, a section that is
  // absent from the file still stores the defaults, whereas a switch that is off leaves the
  // variables untouched.
  iMaxEnchantingLevelForMagnitude = iMaxEnchantingLevelForCharges = 1;
  EXPECT_TRUE(Read(false, "[General]\nbUseEnchanterCaps=1\n"));
  EXPECT_EQ(iMaxEnchantingLevelForMagnitude, 199);
  EXPECT_EQ(iMaxEnchantingLevelForCharges, 199);
  EXPECT_TRUE(host.Messages.empty());
}

TEST_F(ReadSettingsTest, TwoInvalidKeysInReadingOrder) {
  // The file names bUseSkillCaps first, but messages follow the order in which the keys are read.
  EXPECT_TRUE(Read(false, "[General]\nbUseSkillCaps=maybe\nbEnabled=perhaps\n"));
  EXPECT_EQ(host.Messages, (std::vector<RecordedMessage>{Invalid(u"perhaps", u"bEnabled"),
                                                         Invalid(u"maybe", u"bUseSkillCaps")}));
}

TEST_F(ReadSettingsTest, FileThatCannotBeLoaded) {
  iIniFileVersion = 3;
  // A file that exists but cannot be loaded fails in both modes, unlike a missing one, which a
  // full read accepts. In a QuickRead the error also takes the place of the refusal.
  for (bool quickRead : {false, true}) {
    host.Messages.clear();
    host.FailLoad = true;
    // A comma is not what ReadSettings would set, so finding it afterwards shows that loading
    // comes before the conversion settings. SetUp restores them for the next test.
    FormatSettings.DecimalSeparator = u',';
    EXPECT_FALSE(ReadSettings(quickRead, host, u""));
    EXPECT_EQ(host.Messages, (std::vector<RecordedMessage>{ReadError}));
    EXPECT_EQ(iIniFileVersion, 3);                   // nothing was read
    EXPECT_EQ(FormatSettings.DecimalSeparator, u',');  // the conversion settings were not reached
  }
}

TEST_F(ReadSettingsTest, ConversionSettingsAreSetByEveryReadAndStay) {
  // All three settings are given wrong values first, so the checks below can only pass if the read
  // replaces each of them and does not put the old ones back when it returns.
  FormatSettings.DecimalSeparator = u',';
  FormatSettings.TrueWords = {};
  FormatSettings.FalseWords = {u"Nope", u""};
  EXPECT_TRUE(ReadSettings(false, host, u""));  // no file: set all the same
  EXPECT_EQ(FormatSettings.DecimalSeparator, u'.');
  EXPECT_EQ(FormatSettings.TrueWords, (std::array<std::u16string_view, 2>{u"True", u"1"}));
  EXPECT_EQ(FormatSettings.FalseWords, (std::array<std::u16string_view, 2>{u"False", u"0"}));
}

// Memory running out inside the read: the platform's call throws std::bad_alloc at a chosen point.
TEST_F(ReadSettingsTest, FailureMidReadKeepsWhatWasStored) {
  bUseEnchanterCaps = 0;
  iMaxEnchantingLevelForCharges = 5;
  host.ThrowAtMessage = 0;  // the first message: the one about bUseSkillCaps
  EXPECT_FALSE(Read(false,
                    "[General]\niIniFileVersion=3\nbEnabled=1\nbAutoUpdate=1\nbUseSkillFormulaCaps=1\n"
                    "bUseSkillCaps=bad\nbUseEnchanterCaps=1\n[EnchanterCaps]\niMaxEnchantingLevelForCharges=9\n"));
  // The message that threw is not recorded. The exception is caught inside ReadSettings, which
  // then shows this error and returns false.
  EXPECT_EQ(host.Messages, (std::vector<RecordedMessage>{ReadError}));
  EXPECT_EQ(iIniFileVersion, 3);
  EXPECT_EQ(bEnabled, 1);
  EXPECT_EQ(bAutoUpdate, 1);
  // Read before the failing switch, so it keeps its new value: a failed read does not roll back,
  // and callers can be left with settings that are partly updated.
  EXPECT_EQ(bUseSkillFormulaCaps, 1);
  EXPECT_EQ(bUseSkillCaps, 0);
  EXPECT_EQ(bUseEnchanterCaps, 0);             // after the failure: not read
  EXPECT_EQ(iMaxEnchantingLevelForCharges, 5);
}

TEST_F(ReadSettingsTest, FailureInsideAFeatureReaderEndsTheRead) {
  host.ThrowAtMessage = 0;  // the skill-caps reader's message
  EXPECT_FALSE(Read(false,
                    "[General]\nbUseSkillCaps=1\nbUseHealthAtLevelUp=1\nbUseEnchanterCaps=1\n"
                    "[SkillCaps]\niAlteration=50\niArchery=bad\n[HealthAtLevelUp]\n2=5\n"));
  EXPECT_EQ(host.Messages, (std::vector<RecordedMessage>{ReadError}));
  EXPECT_EQ(SkillCapArray[SkillIndex(18)], 50.0f);  // stored before the failure
  EXPECT_TRUE(HealthTable.empty());
  // Had the read gone on after the failure, this would hold the default 199.
  EXPECT_EQ(iMaxEnchantingLevelForMagnitude, 0);
}

TEST_F(ReadSettingsTest, FailureWhileDecodingInBothModes) {
  for (bool quickRead : {false, true}) {
    host.Messages.clear();
    // The throw point is chosen by call number, so the count goes back to 0 to make the second
    // pass fail at its first conversion as well.
    host.AnsiCalls = 0;
    host.ThrowAtAnsi = 0;
    EXPECT_FALSE(Read(quickRead, "[General]\nbAutoUpdate=1\n"));
    EXPECT_EQ(host.Messages, (std::vector<RecordedMessage>{ReadError}));
    // The text asks for 1, but decoding fails before any key is read.
    EXPECT_EQ(bAutoUpdate, 0);
  }
}

TEST_F(ReadSettingsTest, FailureOfTheWarningAndOfTheErrorMessageItself) {
  host.ThrowAtMessage = 0;  // the missing-file warning
  // Without the failure this full read would return true. A warning that cannot be shown turns it
  // into a failed read.
  EXPECT_FALSE(ReadSettings(false, host, u""));
  EXPECT_EQ(host.Messages, (std::vector<RecordedMessage>{ReadError}));

  // A second host, so that its failure settings start fresh and its empty message list is not
  // mixed with the one checked above.
  FakeSettingsHost silent;
  silent.FailLoad = true;
  silent.ThrowAtMessage = 0;  // the read-error message: nothing leaves ReadSettings all the same
  EXPECT_FALSE(ReadSettings(true, silent, u""));
  EXPECT_TRUE(silent.Messages.empty());
}

TEST_F(ReadSettingsTest, QuickReadRefusalThatFails) {
  host.ThrowAtMessage = 0;  // the refusal itself
  // The refusal is shown while exceptions are still being caught, so its failure ends in the read
  // error and not in an exception for the caller.
  EXPECT_FALSE(Read(true, "[General]\n"));
  EXPECT_EQ(host.Messages, (std::vector<RecordedMessage>{ReadError}));
}

}  // namespace
}  // namespace drav
