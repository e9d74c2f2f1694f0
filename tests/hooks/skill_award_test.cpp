// The game's skill awards and raises through the patched model: caps above the game's maximum,
// the gain and character-experience multipliers, the raise by levels.
#include <gtest/gtest.h>

#include <cstdint>

#include "modelgame/game_calls.h"
#include "skill_fixture.h"

namespace skilltest {
namespace {

using modelgame::Game;
using modelgame::SkillRecord;

class PatchedAwards : public SkillGame {
 protected:
  modelgame::SkillsObject* Skills() { return &Game.PlayerSkills; }
  std::uint32_t Forward(std::uint32_t id, float experience) {
    return modelgame::CallXpForwarder(layout_, Skills(), id, experience);
  }
};

TEST_F(PatchedAwards, ASkillGainsLevelsUpToItsOwnCapAboveTheGamesMaximum) {
  LayOut({&drav::bUseSkillCaps});
  drav::SkillCapArray[drav::SkillIndex(Smithing)] = 150.0f;
  Record(Smithing) = SkillRecord{100.0f, 0.0f, 0.0f};  // where the game's maximum left it

  EXPECT_EQ(1u, Forward(Smithing, 2000.0f));  // rebuilt to 1010 for level 101 first
  EXPECT_EQ(101.0f, Record(Smithing).Level);
  EXPECT_EQ(990.0f, Record(Smithing).Experience);
  EXPECT_EQ(1020.0f, Record(Smithing).Threshold);
  EXPECT_EQ(150.0f, drav::CurrentSkillCap);

  Record(Smithing) = SkillRecord{148.0f, 0.0f, 1490.0f};
  EXPECT_EQ(2u, Forward(Smithing, 100000.0f));
  EXPECT_EQ(150.0f, Record(Smithing).Level);
  EXPECT_EQ(0.0f, Record(Smithing).Experience);
  EXPECT_EQ(0.0f, Record(Smithing).Threshold);
  EXPECT_EQ(1u, Game.SkillsMastered);

  const std::uint32_t rejected = Game.AwardRejectCount;
  EXPECT_EQ(0u, Forward(Smithing, 500.0f));  // at its cap the record is left alone
  EXPECT_EQ(rejected + 1, Game.AwardRejectCount);
  EXPECT_EQ(150.0f, Record(Smithing).Level);

  // Another skill keeps the cap it was given: 100 (its record agrees with it).
  Record(Sneak) = SkillRecord{99.0f, 0.0f, 1000.0f};
  EXPECT_EQ(1u, Forward(Sneak, 5000.0f));
  EXPECT_EQ(100.0f, Record(Sneak).Level);
  EXPECT_EQ(0.0f, Record(Sneak).Threshold);
  EXPECT_EQ(100.0f, drav::CurrentSkillCap);
}

TEST_F(PatchedAwards, ThePatchedMaximumYieldsTheMostRecentCapOnEveryRoad) {
  LayOut({&drav::bUseSkillCaps});
  drav::SkillCapArray[drav::SkillIndex(Sneak)] = 250.0f;
  Forward(Sneak, 1.0f);
  // SkillThresholdFn called by the game elsewhere: 10 * level up to the cap of the last award.
  EXPECT_EQ(2000.0f, modelgame::CallSkillThreshold(layout_, 200.0f, 10.0f, 0.0f));
  EXPECT_EQ(0.0f, modelgame::CallSkillThreshold(layout_, 251.0f, 10.0f, 0.0f));
}

TEST_F(PatchedAwards, TheGainMultiplierIsChosenByTheSkillsBaseLevel) {
  LayOut({&drav::bUseSkillExpGainMults});
  drav::GainMultSettings.BaseMults[drav::SkillIndex(Sneak)] = 1.5f;
  drav::GainMultSettings.Tables[drav::SkillIndex(Sneak)] = {{1, 2.0f}, {50, 4.0f}};
  for (const auto& [base, experience] :
       std::vector<std::pair<float, float>>{{0.0f, 15.0f}, {49.0f, 30.0f}, {50.0f, 60.0f}, {80.0f, 60.0f}}) {
    Game.Player.Stats.Base[Sneak] = base;
    Forward(Sneak, 10.0f);
    EXPECT_EQ(experience, Game.LastAwardXp) << "at base level " << base;
  }
  EXPECT_EQ(0.0f, drav::CurrentPcXpMult);  // its switch is off
}

TEST_F(PatchedAwards, TheCharacterExperienceOfEachLevelIsScaledByTheCharactersLevel) {
  LayOut({&drav::bUsePCLevelSkillExpMults});
  drav::TSkillTableEx& settings = drav::PcLevelMultSettings;
  settings.UsePCLevel = 1;
  settings.BaseMults[drav::SkillIndex(Sneak)] = 2.0f;
  settings.Tables[drav::SkillIndex(Sneak)] = {{10, 3.0f}};
  Game.Player.Level = 12;
  Record(Sneak) = SkillRecord{15.0f, 150.0f, 160.0f};
  EXPECT_EQ(2u, Forward(Sneak, 190.0f));  // levels 16 and 17
  EXPECT_EQ(6.0f, drav::CurrentPcXpMult);
  // PcXpFn gives 0.5 per level: (8 + 8.5) * 6.
  EXPECT_EQ(99.0f, Game.LastAwardPcXp);
  EXPECT_EQ(99.0f, Game.PlayerSkillData.LevelProgress);
  EXPECT_EQ(190.0f, Game.LastAwardXp);  // the gain multiplier is off
}

TEST_F(PatchedAwards, TheGamesRaiseRunsTheHookWithEveryFeatureOn) {
  LayOut({&drav::bUseSkillCaps, &drav::bUseSkillExpGainMults, &drav::bUsePCLevelSkillExpMults});
  drav::GainMultSettings.BaseMults.fill(4.0f);
  drav::PcLevelMultSettings.BaseMults.fill(2.0f);
  Record(Smithing) = SkillRecord{15.0f, 40.0f, 160.0f};
  modelgame::CallRaiseSkillLevels(layout_, &Game.Player, Smithing, 3);
  EXPECT_EQ(18.0f, Record(Smithing).Level);
  EXPECT_EQ(190.0f, Record(Smithing).Threshold);
  EXPECT_EQ(47.5f, Record(Smithing).Experience);  // 0.25 of the way, as before
  EXPECT_EQ(3u, Game.SkillIncreaseEvents);
  EXPECT_EQ(1u, Game.ClosingStepCount);  // only the last round's
  EXPECT_EQ(1u, Game.LastClosingLevels);
  EXPECT_EQ(51.0f, Game.PlayerSkillData.LevelProgress);  // (8 + 8.5 + 9) * 2
  EXPECT_EQ(1, drav::ApplyGainMults);

  // A raise to beyond the cap stops at it.
  drav::SkillCapArray[drav::SkillIndex(Sneak)] = 17.0f;
  modelgame::CallRaiseSkillLevels(layout_, &Game.Player, Sneak, 5);
  EXPECT_EQ(17.0f, Record(Sneak).Level);
  EXPECT_EQ(0.0f, Record(Sneak).Threshold);
}

}  // namespace
}  // namespace skilltest
