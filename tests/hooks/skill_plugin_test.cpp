// The skill hooks through the real DLL: its settings file read, its patches installed by Load
// into the model game, its hand-off variables at their load values.
#include <gtest/gtest.h>

#include <optional>

#include "modelgame/game_calls.h"
#include "modelgame/layout.h"
#include "skill_fixture.h"
#include "tests/support/plugin_host.h"
#include "tests/support/temp_dir.h"

namespace skilltest {
namespace {

using modelgame::Game;
using modelgame::SkillRecord;

constexpr char SkillSettings[] =
    "[General]\n"
    "iIniFileVersion=3\n"
    "bEnabled=1\n"
    "bUseSkillCaps=1\n"
    "bUseSkillExpGainMults=1\n"
    "bUsePCLevelSkillExpMults=1\n"
    "[SkillCaps]\n"
    "iSmithing=150\n"
    "[SkillExpGainMults]\n"
    "fSmithing=2.0\n"
    "[SkillExpGainMults\\Smithing]\n"
    "1=1.0\n"
    "120=3.0\n"
    "[PCLevelSkillExpMults]\n"
    "bUsePCLevelNotBaseSkillLevel=1\n"
    "fSmithing=1.5\n";

class SkillPlugin : public ::testing::Test {
 protected:
  // A fresh model and a freshly loaded DLL that has read `settings` and patched the model.
  void Start(const char* settings) {
    layout = modelgame::LayOut(Version);
    dir.Write(L"SKSE_Drav_Halvorn.ini", settings);
    host.emplace();
    host->ReportModulePath(dir.Path() + L"SKSE_Drav_Halvorn.dll");
    const drav::HostRecord record = testhost::MakeRecord(Version);
    ASSERT_TRUE(host->Query(record));
    ASSERT_TRUE(host->Load(record));
    EXPECT_TRUE(host->Messages().empty());
  }

  modelgame::ModelLayout layout;
  testhost::TempDir dir;
  std::optional<testhost::PluginHost> host;
};

TEST_F(SkillPlugin, BeforeAnyAwardThePatchedMaximumIsZero) {
  Start(SkillSettings);
  // The game's own threshold routine, reached by another road: the maximum it loads is 0.0.
  EXPECT_EQ(0.0f, modelgame::CallSkillThreshold(layout, 20.0f, 10.0f, 0.0f));
  // So is the award routine's, when the game calls it directly: no skill gains anything.
  Record(Sneak) = SkillRecord{15.0f, 0.0f, 160.0f};
  EXPECT_EQ(0u, modelgame::CallAwardSkillXp(layout.Sites.AwardSkillXp, &Game.PlayerSkills, Sneak, 500.0f));
  EXPECT_EQ(1u, Game.AwardRejectCount);
  EXPECT_EQ(0.0f, Record(Sneak).Experience);
}

TEST_F(SkillPlugin, AwardsAndRaisesUseTheSettingsFile) {
  Start(SkillSettings);
  Game.Player.Level = 9;
  Game.Player.Stats.Base[Smithing] = 100.0f;
  Record(Smithing) = SkillRecord{100.0f, 0.0f, 0.0f};  // at the game's maximum
  // Rebuilt to 1010 for level 101, then 2 * 1000.
  EXPECT_EQ(1u, modelgame::CallXpForwarder(layout, &Game.PlayerSkills, Smithing, 1000.0f));
  EXPECT_EQ(2000.0f, Game.LastAwardXp);
  EXPECT_EQ(101.0f, Record(Smithing).Level);
  EXPECT_EQ(990.0f, Record(Smithing).Experience);
  EXPECT_EQ(1020.0f, Record(Smithing).Threshold);
  EXPECT_EQ(75.75f, Game.PlayerSkillData.LevelProgress);  // 101 * 0.5 * 1.5

  // At base level 120 the factor is 2 * 3.
  Game.Player.Stats.Base[Smithing] = 120.0f;
  EXPECT_EQ(0u, modelgame::CallXpForwarder(layout, &Game.PlayerSkills, Smithing, 4.0f));
  EXPECT_EQ(24.0f, Game.LastAwardXp);
  EXPECT_EQ(1014.0f, Record(Smithing).Experience);

  // A raise to the cap: the game's closing step runs after its last round only.
  const std::uint32_t closingSteps = Game.ClosingStepCount;
  modelgame::CallRaiseSkillLevels(layout, &Game.Player, Smithing, 49);
  EXPECT_EQ(150.0f, Record(Smithing).Level);
  EXPECT_EQ(0.0f, Record(Smithing).Experience);
  EXPECT_EQ(0.0f, Record(Smithing).Threshold);
  EXPECT_EQ(closingSteps + 1, Game.ClosingStepCount);
  EXPECT_EQ(1u + 49u, Game.SkillStats[Smithing - 6].Levels);  // the first award's and the raise's
}

}  // namespace
}  // namespace skilltest
