// The level-up and per-skill multiplier tables: accepted lines, their messages, the order, the float form.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "settings/settings_vars.h"
#include "tests/settings/feature_read_fixture.h"

namespace drav::testing {
namespace {

using EnergyEntries = std::vector<std::pair<std::uint16_t, std::uint32_t>>;
using MultEntries = std::vector<std::pair<std::uint16_t, float>>;

// Turns the table into pairs, which compare with == and are printed when a check fails. The order
// is kept, since the tests check it as well.
EnergyEntries Entries(const TEnergyTable& table) {
  EnergyEntries out;
  for (const TEnergyAtLevelUp& e : table) out.emplace_back(e.Level, e.Points);
  return out;
}

// The multipliers are compared exactly, without a tolerance, so each expected literal must be the
// very float that the reader stores.
MultEntries Entries(const TMultTable& table) {
  MultEntries out;
  for (const TMult& e : table) out.emplace_back(e.Level, e.Multiplier);
  return out;
}

// The bit pattern of a float as an integer, for example 0x40400000 for 3.0f. A carry weight table
// keeps its points in this form.
std::uint32_t FloatBits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Returns a reference, so each call shows the table as the latest Read left it.
const TMultTable& OneHandedGainTable() { return GainMultSettings.Tables[SkillIndex(6)]; }

// Both texts end just after a section header, so whatever a test appends becomes a line of that
// section. The switch in [General] is needed because a section that is switched off is not read.
constexpr char HealthFile[] = "[General]\nbUseHealthAtLevelUp=1\n[HealthAtLevelUp]\n";
constexpr char OneHandedFile[] = "[General]\nbUseSkillExpGainMults=1\n[SkillExpGainMults\\OneHanded]\n";

class BreakpointTables : public FeatureRead {};

// In each case exactly one outcome is filled in: an accepted line has entries and a null message,
// a refused one has a message and an empty table.
struct EnergyLineCase {
  const char* line;
  EnergyEntries table;      // what the line gives when accepted
  const char16_t* message;  // the message when refused, else nullptr
};

// Level must be a whole number from 2 to 10000 and Points one from 0 to 10000, in decimal or in
// hexadecimal after a $. Level is judged first, so x=y is reported for its Level alone. The
// message quotes the line without the blanks at its ends and around the =, so "7 = x" becomes
// "7=x", while blanks inside a word group stay. Only the first = divides the line, and a ; after a
// value is part of that value.
TEST_F(BreakpointTables, EnergyLineIsAcceptedOrReportedOnce) {
  const EnergyLineCase cases[] = {
      {"2=0", {{2, 0}}, nullptr},
      {"10000=10000", {{10000, 10000}}, nullptr},
      {"$A=$10", {{10, 16}}, nullptr},
      {"  7 \t=   3  ", {{7, 3}}, nullptr},
      {"1=5", {}, u"1=5 is not a correct Level value for [HealthAtLevelUp]."},
      {"0=5", {}, u"0=5 is not a correct Level value for [HealthAtLevelUp]."},
      {"10001=5", {}, u"10001=5 is not a correct Level value for [HealthAtLevelUp]."},
      {"-3=5", {}, u"-3=5 is not a correct Level value for [HealthAtLevelUp]."},
      {"2.0=5", {}, u"2.0=5 is not a correct Level value for [HealthAtLevelUp]."},
      {"x=y", {}, u"x=y is not a correct Level value for [HealthAtLevelUp]."},
      {"=5", {}, u"=5 is not a correct Level value for [HealthAtLevelUp]."},
      {"  some bare   words ", {}, u"some bare   words is not a correct Level value for [HealthAtLevelUp]."},
      {"7 = x", {}, u"7=x is not a correct Points value for [HealthAtLevelUp]."},
      {"5=2.5", {}, u"5=2.5 is not a correct Points value for [HealthAtLevelUp]."},
      {"5=-1", {}, u"5=-1 is not a correct Points value for [HealthAtLevelUp]."},
      {"5=10001", {}, u"5=10001 is not a correct Points value for [HealthAtLevelUp]."},
      {"5=$FFFFFFFF", {}, u"5=$FFFFFFFF is not a correct Points value for [HealthAtLevelUp]."},
      {"5=", {}, u"5= is not a correct Points value for [HealthAtLevelUp]."},
      {"5=3 ; three", {}, u"5=3 ; three is not a correct Points value for [HealthAtLevelUp]."},
      {"5=3=4", {}, u"5=3=4 is not a correct Points value for [HealthAtLevelUp]."},
  };
  for (const EnergyLineCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Cleared before each case, so that an entry accepted from the previous line cannot be taken
    // for a result of this one.
    ResetFeatureVariables();
    Read(std::string(HealthFile) + c.line + "\n");
    EXPECT_EQ(Entries(HealthTable), c.table);
    // A null message stands for an empty list, so an accepted line must also be silent.
    EXPECT_EQ(Texts(), c.message ? std::vector<std::u16string>{c.message} : std::vector<std::u16string>{});
    ExpectErrorBoxes();
  }
}

struct MultLineCase {
  const char* line;
  MultEntries table;
  const char16_t* message;
};

TEST_F(BreakpointTables, MultiplierLineIsAcceptedOrReportedOnce) {
  const MultLineCase cases[] = {
      {"1=1.5", {{1, 1.5f}}, nullptr},
      {"10000=10000", {{10000, 10000.0f}}, nullptr},
      {"5=0", {{5, 0.0f}}, nullptr},
      {"5=.25", {{5, 0.25f}}, nullptr},
      {"5=1e3", {{5, 1000.0f}}, nullptr},
      {"5=0.1", {{5, 0.1f}}, nullptr},
      // Just above 10000 but rounding to 10000.0 as a 32-bit float.
      {"5=10000.0004", {{5, 10000.0f}}, nullptr},
      {"5=10000.0005", {}, u"5=10000.0005 is not a correct Multiplier value for [SkillExpGainMults\\OneHanded]."},
      {"5=-0.5", {}, u"5=-0.5 is not a correct Multiplier value for [SkillExpGainMults\\OneHanded]."},
      {"5=1,5", {}, u"5=1,5 is not a correct Multiplier value for [SkillExpGainMults\\OneHanded]."},
      {"5=abc", {}, u"5=abc is not a correct Multiplier value for [SkillExpGainMults\\OneHanded]."},
      {"5=", {}, u"5= is not a correct Multiplier value for [SkillExpGainMults\\OneHanded]."},
      {"0=5", {}, u"0=5 is not a correct Level value for [SkillExpGainMults\\OneHanded]."},
      {"10001=5", {}, u"10001=5 is not a correct Level value for [SkillExpGainMults\\OneHanded]."},
      {"x=y", {}, u"x=y is not a correct Level value for [SkillExpGainMults\\OneHanded]."},
      {"1.5", {}, u"1.5 is not a correct Level value for [SkillExpGainMults\\OneHanded]."},
  };
  for (const MultLineCase& c : cases) {
    SCOPED_TRACE(c.line);
    ResetFeatureVariables();
    Read(std::string(OneHandedFile) + c.line + "\n");
    EXPECT_EQ(Entries(OneHandedGainTable()), c.table);
    EXPECT_EQ(Texts(), c.message ? std::vector<std::u16string>{c.message} : std::vector<std::u16string>{});
    ExpectErrorBoxes();
  }
}

// A missing section and one with nothing but a comment come to the same. The comment must not be
// treated as a bare line, which would be reported for its Level.
TEST_F(BreakpointTables, MissingOrEmptySectionGivesAnEmptyTableSilently) {
  Read("[General]\nbUseHealthAtLevelUp=1\nbUseSkillExpGainMults=1\n");
  EXPECT_TRUE(HealthTable.empty());
  EXPECT_TRUE(OneHandedGainTable().empty());
  Read("[General]\nbUseHealthAtLevelUp=1\nbUseSkillExpGainMults=1\n[HealthAtLevelUp]\n; nothing\n"
       "[SkillExpGainMults\\OneHanded]\n");
  EXPECT_TRUE(HealthTable.empty());
  EXPECT_TRUE(OneHandedGainTable().empty());
  EXPECT_EQ(Texts(), std::vector<std::u16string>{});
}

// Of the six lines, three are accepted, all with Level 5. A repeated key neither replaces nor
// merges with the earlier one: 5=1, 5=2 and 5=1 give three entries in that order.
TEST_F(BreakpointTables, EveryLineIsWalkedInFileOrder) {
  // Repeated keys and bare lines are lines like any other; each bad one has its message, in file order.
  Read(std::string(HealthFile) + "5=1\nbare\n5=2\nx=1\n3=y\n5=1\n");
  EXPECT_EQ(Entries(HealthTable), (EnergyEntries{{5, 1}, {5, 2}, {5, 1}}));
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{
                         u"bare is not a correct Level value for [HealthAtLevelUp].",
                         u"x=1 is not a correct Level value for [HealthAtLevelUp].",
                         u"3=y is not a correct Points value for [HealthAtLevelUp].",
                     }));
}

// 2=b has a good Level, so its message names the Multiplier, while the other two fail at the
// Level. A bad line does not end the reading of its section.
TEST_F(BreakpointTables, AllLinesInvalidGivesOneMessageEachAndAnEmptyTable) {
  Read(std::string(OneHandedFile) + "a=1\n2=b\n0=1\n");
  EXPECT_TRUE(OneHandedGainTable().empty());
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{
                         u"a=1 is not a correct Level value for [SkillExpGainMults\\OneHanded].",
                         u"2=b is not a correct Multiplier value for [SkillExpGainMults\\OneHanded].",
                         u"0=1 is not a correct Level value for [SkillExpGainMults\\OneHanded].",
                     }));
}

// Section names match without regard to case, but the messages use the reader's own spelling and
// not the one in the file. Their order follows the order in which the tables are read: the
// multiplier message comes first although its section stands second in the file.
TEST_F(BreakpointTables, MessagesNameTheSectionAsTheReaderAsksForIt) {
  Read("[General]\nbUseHealthAtLevelUp=1\nbUseSkillExpGainMults=1\n"
       "[healthATlevelUP]\n1=5\n[SKILLEXPGAINMULTS\\onehanded]\n0=5\n");
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{
                         u"0=5 is not a correct Level value for [SkillExpGainMults\\OneHanded].",
                         u"1=5 is not a correct Level value for [HealthAtLevelUp].",
                     }));
  ExpectErrorBoxes();
}

// The same line, 1=5, is refused in one kind of table and accepted in the other, because the
// lowest Level is 2 for level-up tables and 1 for multipliers.
TEST_F(BreakpointTables, LevelOneBelongsToMultiplierTablesOnly) {
  Read("[General]\nbUseHealthAtLevelUp=1\nbUseSkillExpGainMults=1\n"
       "[HealthAtLevelUp]\n1=5\n[SkillExpGainMults\\OneHanded]\n1=5\n");
  EXPECT_TRUE(HealthTable.empty());
  EXPECT_EQ(Entries(OneHandedGainTable()), (MultEntries{{1, 5.0f}}));
  EXPECT_EQ(Texts(), std::vector<std::u16string>{u"1=5 is not a correct Level value for [HealthAtLevelUp]."});
}

TEST_F(BreakpointTables, TablesAreSortedByLevelKeepingTheOrderOfEqualLevels) {
  Read("[General]\nbUseHealthAtLevelUp=1\nbUseMagickaAtLevelUp=1\nbUseStaminaAtLevelUp=1\n"
       "bUseSkillExpGainMults=1\n"
       "[HealthAtLevelUp]\n20=4\n5=2\n10=3\n"
       "[MagickaAtLevelUp]\n3=7\n2=6\n"
       "[StaminaAtLevelUp]\n9=1\n5=10\nbad\n5=20\n2=0\n5=30\n"
       "[SkillExpGainMults\\OneHanded]\n50=1\n7=0.5\n7=0.25\n1=2\n");
  EXPECT_EQ(Entries(HealthTable), (EnergyEntries{{5, 2}, {10, 3}, {20, 4}}));
  EXPECT_EQ(Entries(MagickaTable), (EnergyEntries{{2, 6}, {3, 7}}));
  EXPECT_EQ(Entries(StaminaTable), (EnergyEntries{{2, 0}, {5, 10}, {5, 20}, {5, 30}, {9, 1}}));
  EXPECT_EQ(Entries(OneHandedGainTable()), (MultEntries{{1, 2.0f}, {7, 0.5f}, {7, 0.25f}, {50, 1.0f}}));
}

// The bubble sort that defines the order: passes over neighbours, exchanging on a strictly greater Level.
EnergyEntries BubbleSorted(EnergyEntries entries) {
  // Each pass carries the highest Level left to the end, so the next pass can stop one entry
  // sooner. Equal Levels are not exchanged and so keep their order. With no entry or a single one
  // the loop does not run at all.
  for (std::size_t end = entries.size(); end > 1; --end)
    for (std::size_t i = 0; i + 1 < end; ++i)
      if (entries[i].first > entries[i + 1].first) std::swap(entries[i], entries[i + 1]);
  return entries;
}

// Compares the reader's order with that of BubbleSorted on a table long enough to hold many equal
// Levels. A sort that does not keep equal entries in order would show here even if it passed on
// the short tables above.
TEST_F(BreakpointTables, LongShuffledTableHasTheBubbleSortOrder) {
  std::string file = HealthFile;
  EnergyEntries accepted;
  // A fixed start makes the sequence the same on every run. The step below relies on unsigned
  // arithmetic wrapping at 2^32.
  std::uint32_t seed = 12345;
  for (std::uint32_t line = 0; line < 3000; ++line) {
    seed = seed * 1103515245u + 12345u;
    // Uses the upper bits because the low bits of such a generator repeat after short periods. The
    // result lies between 2 and 41, so every Level is acceptable.
    const std::uint32_t level = 2 + (seed >> 16) % 40;  // many repeats of every level
    // Spreads refused lines evenly among the good ones. They are left out of the accepted list, so
    // dropping them must not disturb the order of the rest.
    if (line % 7 == 3) {
      file += std::to_string(level) + "=bad\n";
      continue;
    }
    // With fewer than 10001 lines this is the line number itself. The points are thus all
    // different and tell entries of equal Level apart, without which a changed order could not be
    // seen.
    const std::uint32_t points = line % 10001;
    file += std::to_string(level) + "=" + std::to_string(points) + "\n";
    accepted.emplace_back(static_cast<std::uint16_t>(level), points);
  }
  Read(file);
  EXPECT_EQ(Entries(HealthTable), BubbleSorted(accepted));
  // The refused lines are 3, 10, 17 and so on. 3000 is 428 * 7 + 4, and the last four lines
  // include one more of them, so there are 429 messages.
  EXPECT_EQ(Texts().size(), 3000u / 7 + 1);
}

// The Points field is an integer in both kinds of table, but the carry weight tables store the
// bits of a float in it. The same three lines in all six sections must therefore give different
// numbers: 3 stays 3 for health and becomes 0x40400000 for carry weight.
TEST_F(BreakpointTables, CarryWeightTablesHoldTheirPointsAsFloats) {
  std::string file =
      "[General]\nbUseHealthAtLevelUp=1\nbUseMagickaAtLevelUp=1\nbUseStaminaAtLevelUp=1\n"
      "bUseCarryWeightAtHealthLevelUp=1\nbUseCarryWeightAtMagickaLevelUp=1\nbUseCarryWeightAtStaminaLevelUp=1\n";
  for (const char* section : {"HealthAtLevelUp", "MagickaAtLevelUp", "StaminaAtLevelUp", "CarryWeightAtHealthLevelUp",
                              "CarryWeightAtMagickaLevelUp", "CarryWeightAtStaminaLevelUp"})
    file += std::string("[") + section + "]\n10000=10000\n5=3\n2=0\n";
  Read(file);
  const EnergyEntries integers{{2, 0}, {5, 3}, {10000, 10000}};
  // The entry with 0 points cannot tell the two forms apart, as 0 and 0.0f have the same bits; the
  // entries with 3 and 10000 do.
  const EnergyEntries floats{{2, FloatBits(0.0f)}, {5, FloatBits(3.0f)}, {10000, FloatBits(10000.0f)}};
  EXPECT_EQ(Entries(HealthTable), integers);
  EXPECT_EQ(Entries(MagickaTable), integers);
  EXPECT_EQ(Entries(StaminaTable), integers);
  EXPECT_EQ(Entries(CarryWeightHealthTable), floats);
  EXPECT_EQ(Entries(CarryWeightMagickaTable), floats);
  EXPECT_EQ(Entries(CarryWeightStaminaTable), floats);
  EXPECT_EQ(Texts(), std::vector<std::u16string>{});
}

TEST_F(BreakpointTables, ReadReplacesThePreviousContent) {
  Read(std::string(HealthFile) + "2=1\n3=2\n4=3\n");
  // Makes sure there is old content to replace; otherwise the later checks would prove nothing.
  ASSERT_EQ(HealthTable.size(), 3u);
  Read(std::string(HealthFile) + "9=9\n");
  EXPECT_EQ(Entries(HealthTable), (EnergyEntries{{9, 9}}));
  // The switch stays on but the section is gone. The table must become empty and not keep the
  // entry from the read before.
  Read("[General]\nbUseHealthAtLevelUp=1\n");
  EXPECT_TRUE(HealthTable.empty());
}

TEST_F(BreakpointTables, SwitchedOffSectionIsNotRead) {
  const char* sections[] = {"HealthAtLevelUp", "MagickaAtLevelUp", "StaminaAtLevelUp", "CarryWeightAtHealthLevelUp",
                            "CarryWeightAtMagickaLevelUp", "CarryWeightAtStaminaLevelUp"};
  std::string file = "[General]\nbUseSkillCaps=1\n";
  // Each section gets one line that would be reported and one that would be accepted. Reading a
  // section despite its switch would thus show both as a message and as an entry.
  for (const char* section : sections) file += std::string("[") + section + "]\n1=x\n5=5\n";
  Read(file);
  for (const TEnergyTable* table : {&HealthTable, &MagickaTable, &StaminaTable, &CarryWeightHealthTable,
                                    &CarryWeightMagickaTable, &CarryWeightStaminaTable})
    EXPECT_TRUE(table->empty());
  EXPECT_EQ(Texts(), std::vector<std::u16string>{});
}

}  // namespace
}  // namespace drav::testing
