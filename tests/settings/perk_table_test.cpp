// The perk table: validation messages, the levels with lines, the fractions carried to 10000.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "settings/settings_vars.h"
#include "tests/settings/feature_read_fixture.h"

namespace drav::testing {
namespace {

constexpr char PerkFile[] = "[General]\nbUsePerksAtLevelUp=1\n[PerksAtLevelUp]\n";

float Perks(int level) { return PerkTable[static_cast<std::size_t>(level - PerkFirstLevel)]; }

class PerkTableRead : public FeatureRead {
 protected:
  void ReadPerks(const std::string& lines) { Read(PerkFile + lines); }

  // Every level from 2 to 10000 against expected(level); reports the first few differences only.
  void ExpectLevels(const std::function<float(int)>& expected) {
    int faults = 0;
    for (int level = PerkFirstLevel; level <= PerkLastLevel && faults < 5; ++level) {
      if (Perks(level) == expected(level)) continue;
      ADD_FAILURE() << "level " << level << ": " << Perks(level) << " instead of " << expected(level);
      ++faults;
    }
  }

  // The levels from 2 to last that get a point, every other level getting none.
  void ExpectPointsAt(const std::set<int>& levels, int last) {
    for (int level = PerkFirstLevel; level <= last; ++level)
      EXPECT_EQ(Perks(level), levels.count(level) ? 1.0f : 0.0f) << "level " << level;
  }
};

struct PerkCase {
  const char* lines;
  std::function<float(int)> expected;
};

TEST_F(PerkTableRead, LinesGivePointsPerLevelWithFractionsCarried) {
  const auto one = [](int) { return 1.0f; };
  const PerkCase cases[] = {
      {"", one},
      {"bare\n1=5\n", one},
      {"2=0.5\n", [](int l) { return l % 2 == 0 ? 0.0f : 1.0f; }},
      {"2=1.5\n", [](int l) { return l % 2 == 0 ? 1.0f : 2.0f; }},
      {"10=3\n", [](int l) { return l < 10 ? 1.0f : 3.0f; }},
      {"2=0\n", [](int) { return 0.0f; }},
      {"2=255\n", [](int) { return 255.0f; }},
      {"  6 =  2 \n", [](int l) { return l < 6 ? 1.0f : 2.0f; }},
      {"6=2\n4=0\n", [](int l) { return l < 4 ? 1.0f : l < 6 ? 0.0f : 2.0f; }},
      // Pass 2 covers every level; levels without a line take the starting points in force.
      {"10000=2\n", [](int l) { return l < 10000 ? 1.0f : 2.0f; }},
      // The first line of a level counts.
      {"4=2\n4=3\n", [](int l) { return l < 4 ? 1.0f : 2.0f; }},
      // A bad first line hides a later valid one: the level keeps the points in force.
      {"4=x\n4=3\n", one},
      {"4=3\n6=256\n", [](int l) { return l < 4 ? 1.0f : 3.0f; }},
      // Keys other than plain decimal pass validation and raise the highest level, but are never looked up.
      {"3=2\n05=7\n", [](int l) { return l < 3 ? 1.0f : 2.0f; }},
      {"3=2\n+20=7\n$1E=7\n", [](int l) { return l < 3 ? 1.0f : 2.0f; }},
      {"$A=3\n", one},
      // An upper-case hexadecimal mark makes no plain decimal key either.
      {"0X5=4\n", one},
      // The pass-2 sum of 0.99999994 and its carry rounds up to 256.0 at level 3.
      {"2=0.99999994\n3=255\n", [](int l) { return l == 2 ? 0.0f : l == 3 ? 256.0f : 255.0f; }},
  };
  for (const PerkCase& c : cases) {
    SCOPED_TRACE(c.lines);
    ResetFeatureVariables();
    host.Messages.clear();
    ReadPerks(c.lines);
    ExpectLevels(c.expected);
  }
}

TEST_F(PerkTableRead, MissingSectionGivesOnePointEverywhere) {
  Read("[General]\nbUsePerksAtLevelUp=1\n");
  ExpectLevels([](int) { return 1.0f; });
  EXPECT_EQ(Texts(), std::vector<std::u16string>{});
}

TEST_F(PerkTableRead, RemainingLevelsSumWithoutRoundingToFloat) {
  // A float sum would give level 21 the seventh point; the wider sum of the remaining levels gives it to 22.
  ReadPerks("2=0.35\n");
  ExpectPointsAt({4, 7, 10, 13, 16, 19, 22, 24}, 24);
}

TEST_F(PerkTableRead, LevelsWithLinesSumInFloat) {
  std::string lines;
  for (int level = 2; level <= 30; ++level) lines += std::to_string(level) + "=0.35\n";
  ReadPerks(lines);
  ExpectPointsAt({4, 7, 10, 13, 16, 19, 21, 24, 27, 30}, 30);
}

TEST_F(PerkTableRead, BadLinesAreReportedInFileOrder) {
  ReadPerks("2=0\n10000=255\n1=1\n10001=1\nbare line\nx=y\n2=-0.5\n2=255.5\n2=abc\n3=\n 4 = 1,5 \n");
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{
                         u"1=1 is not a correct Level value for [PerksAtLevelUp].",
                         u"10001=1 is not a correct Level value for [PerksAtLevelUp].",
                         u"bare line is not a correct Level value for [PerksAtLevelUp].",
                         u"x=y is not a correct Level value for [PerksAtLevelUp].",
                         u"2=-0.5 is not a correct Perks value for [PerksAtLevelUp].",
                         u"2=255.5 is not a correct Perks value for [PerksAtLevelUp].",
                         u"2=abc is not a correct Perks value for [PerksAtLevelUp].",
                         u"3= is not a correct Perks value for [PerksAtLevelUp].",
                         u"4=1,5 is not a correct Perks value for [PerksAtLevelUp].",
                     }));
  ExpectErrorBoxes();
  ExpectLevels([](int l) { return l < 10000 ? 0.0f : 255.0f; });
}

TEST_F(PerkTableRead, SwitchedOffTableStaysZeroAndSilent) {
  Read("[General]\nbUsePerksAtLevelUp=0\n[PerksAtLevelUp]\n1=1\n2=5\n");
  ExpectLevels([](int) { return 0.0f; });
  EXPECT_EQ(Texts(), std::vector<std::u16string>{});
}

}  // namespace
}  // namespace drav::testing
