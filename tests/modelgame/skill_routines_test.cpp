// The model's skill-experience routines, unpatched: forwarder, award, raise and their helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "modelgame/game_calls.h"
#include "modelgame/game_data.h"
#include "tests/modelgame/layouts.h"

namespace {

using modelgame::Game;

// Follows an experience award through the model's routines and checks the records and counters it
// leaves in Game. The forwarder hands amounts above zero to the award routine, which may transform
// them by the skill's parameters, adds them to the record and gains levels while the threshold is
// reached. The threshold and level-progress formulas are helpers of their own, and the raise
// drives the award routine once per level. Steps within a test build on each other, so their order
// matters.
constexpr std::uint32_t OneHanded = 6;
constexpr std::uint32_t Smithing = 10;

// GoogleTest builds a new fixture for each test, so the model is laid out before every body.
// Record returns a reference into Game, so assigning to it changes what the routines read next.
class SkillRoutines : public ::testing::Test {
 protected:
  modelgame::ModelLayout model = modelgame::LayOut(0x09200000);
  modelgame::SkillsObject* skills = &Game.PlayerSkills;
  modelgame::SkillRecord& Record(std::uint32_t id) { return Game.PlayerSkillData.Of(id); }
};

TEST_F(SkillRoutines, AnAwardThroughTheForwarderGainsALevelAtTheThreshold) {
  Record(OneHanded) = {15.0f, 0.0f, 160.0f};
  // The result is the number of levels gained: 159 of 160 gives none.
  EXPECT_EQ(modelgame::CallXpForwarder(model, skills, OneHanded, 159.0f), 0u);
  EXPECT_EQ(Record(OneHanded).Level, 15.0f);
  EXPECT_EQ(Record(OneHanded).Experience, 159.0f);
  EXPECT_EQ(Game.ClosingStepCount, 0u);

  // 159 + 1 equals the threshold exactly, which is enough. The last two arguments are arbitrary
  // markers, checked below in the closing step.
  EXPECT_EQ(modelgame::CallXpForwarder(model, skills, OneHanded, 1.0f, 0x11, 0x22), 1u);
  EXPECT_EQ(Record(OneHanded).Level, 16.0f);
  EXPECT_EQ(Record(OneHanded).Experience, 0.0f);
  EXPECT_EQ(Record(OneHanded).Threshold, 170.0f);  // 10 * 17
  EXPECT_EQ(Game.PlayerSkillData.LevelProgress, 8.0f);  // 0.5 * 16
  EXPECT_EQ(Game.SkillIncreaseEvents, 1u);
  EXPECT_EQ(Game.HudMessages, 1u);
  EXPECT_EQ(Game.LastHudLevel, 16);
  // The closing step ran (the forwarder passes flag6 = 0) and got the two values untouched.
  EXPECT_EQ(Game.ClosingStepCount, 1u);
  EXPECT_EQ(Game.LastClosingSkill, OneHanded);
  EXPECT_EQ(Game.LastClosingLevel, 16.0f);
  EXPECT_EQ(Game.LastClosingValues[0], 0x11u);
  EXPECT_EQ(Game.LastClosingValues[1], 0x22u);
  EXPECT_EQ(Game.LastClosingSkills, skills);
}

TEST_F(SkillRoutines, OneAwardGainsSeveralLevelsAndKeepsTheRest) {
  Record(Smithing) = {15.0f, 0.0f, 160.0f};
  // The first level uses 160 and the second 170, the threshold of level 16, which leaves 10. Each
  // level adds half of itself to the progress: 0.5 * 16 + 0.5 * 17 = 16.5.
  EXPECT_EQ(modelgame::CallXpForwarder(model, skills, Smithing, 160.0f + 170.0f + 10.0f), 2u);
  EXPECT_EQ(Record(Smithing).Level, 17.0f);
  EXPECT_EQ(Record(Smithing).Experience, 10.0f);
  EXPECT_EQ(Record(Smithing).Threshold, 180.0f);
  EXPECT_EQ(Game.PlayerSkillData.LevelProgress, 16.5f);  // 8 + 8.5
  EXPECT_EQ(Game.LastAwardPcXp, 16.5f);
  // Skill ids start at 6 while the arrays per skill start at 0, so Smithing, 10, has index 4.
  EXPECT_EQ(Game.SkillStats[Smithing - 6].Levels, 2u);
  EXPECT_EQ(Game.ClosingStepCount, 1u);  // once per award, after the last level
}

TEST_F(SkillRoutines, LevelsStopAtTheSkillMaximum) {
  Record(OneHanded) = {99.0f, 0.0f, 1000.0f};
  // 1500 covers the threshold of 1000, but the 500 left over is dropped because level 100 is the
  // maximum.
  EXPECT_EQ(modelgame::CallXpForwarder(model, skills, OneHanded, 1500.0f), 1u);
  EXPECT_EQ(Record(OneHanded).Level, 100.0f);
  // At the maximum the record keeps neither experience nor a threshold.
  EXPECT_EQ(Record(OneHanded).Experience, 0.0f);
  EXPECT_EQ(Record(OneHanded).Threshold, 0.0f);
  EXPECT_EQ(Game.SkillsMastered, 1u);
  // A further award is turned away before anything is added.
  EXPECT_EQ(modelgame::CallXpForwarder(model, skills, OneHanded, 50.0f), 0u);
  EXPECT_EQ(Record(OneHanded).Level, 100.0f);
  EXPECT_EQ(Record(OneHanded).Experience, 0.0f);
  EXPECT_EQ(Game.AwardRejectCount, 1u);
  // A higher maximum lets the level go on.
  Game.SkillMaximum = 150.0f;
  // The record's threshold became 0 at the old maximum and raising the maximum does not restore
  // it, so it is set by hand: 10 * 101 = 1010.
  Record(OneHanded).Threshold = 1010.0f;
  EXPECT_EQ(modelgame::CallXpForwarder(model, skills, OneHanded, 1010.0f), 1u);
  EXPECT_EQ(Record(OneHanded).Level, 101.0f);
  EXPECT_EQ(Record(OneHanded).Threshold, 1020.0f);
}

TEST_F(SkillRoutines, TheForwarderPassesOnlyAwardsAboveZero) {
  // Negative zero equals zero despite its sign bit, and NaN fails every ordered comparison, so a
  // test for greater than zero turns both away.
  const float none[] = {0.0f, -0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()};
  for (float experience : none) {
    modelgame::CallXpForwarder(model, skills, OneHanded, experience);
    // The award routine records the skill id even for awards it rejects, so a 0 here means that it
    // was not called at all.
    EXPECT_EQ(Game.LastAwardSkill, 0u) << experience;  // the award routine never ran
  }
  modelgame::CallXpForwarder(model, skills, OneHanded, 0.5f);
  EXPECT_EQ(Game.LastAwardSkill, OneHanded);
  EXPECT_EQ(Record(OneHanded).Experience, 0.5f);
}

TEST_F(SkillRoutines, TheFifthArgumentTransformsTheExperienceByTheParameters) {
  Game.Params[OneHanded - 6].UseMult = 2.0f;
  Game.Params[OneHanded - 6].UseOffset = 3.0f;
  modelgame::CallXpForwarder(model, skills, OneHanded, 10.0f);  // flag5 = 1
  // 10 * 2 + 3 = 23.
  EXPECT_EQ(Record(OneHanded).Experience, 23.0f);
  // The raw award and the amount added are recorded separately.
  EXPECT_EQ(Game.LastAwardXp, 10.0f);
  EXPECT_EQ(Game.LastAppliedXp, 23.0f);
  modelgame::CallAwardSkillXp(model.Sites.AwardSkillXp, skills, OneHanded, 10.0f, 0, 0, 0, 0);
  EXPECT_EQ(Record(OneHanded).Experience, 33.0f);  // flag5 = 0: unchanged
  // Without parameters (SkillParamsFn answers false) there is no transform either.
  Game.Params[OneHanded - 6].HasParams = 0;
  modelgame::CallXpForwarder(model, skills, OneHanded, 10.0f);
  EXPECT_EQ(Record(OneHanded).Experience, 43.0f);
  // Only a transformed award is scaled by the difficulty.
  Game.Params[OneHanded - 6].HasParams = 1;
  Game.XpDifficultyMult = 0.5f;
  modelgame::CallXpForwarder(model, skills, OneHanded, 10.0f);
  // The difficulty scales the whole transformed amount, offset included: 23 * 0.5 = 11.5, added to
  // 43. Scaling before the offset would add 13.
  EXPECT_EQ(Record(OneHanded).Experience, 54.5f);
}

TEST_F(SkillRoutines, TheSixthArgumentSkipsTheClosingStep) {
  Record(OneHanded) = {15.0f, 0.0f, 160.0f};
  modelgame::CallAwardSkillXp(model.Sites.AwardSkillXp, skills, OneHanded, 160.0f, 0, 0, 0, 1);
  EXPECT_EQ(Record(OneHanded).Level, 16.0f);
  EXPECT_EQ(Game.ClosingStepCount, 0u);
  // The first award left level 16 with a threshold of 170, so this amount gains exactly one more
  // level.
  modelgame::CallAwardSkillXp(model.Sites.AwardSkillXp, skills, OneHanded, 170.0f, 0, 0, 0, 0);
  EXPECT_EQ(Game.ClosingStepCount, 1u);
  // No level gained: no closing step, whatever the flag.
  modelgame::CallAwardSkillXp(model.Sites.AwardSkillXp, skills, OneHanded, 1.0f, 0, 0, 0, 0);
  EXPECT_EQ(Game.ClosingStepCount, 1u);
}

TEST_F(SkillRoutines, StatsOutsideTheSkillsAreRecordedAndTurnedAway) {
  // 5 and 24 lie directly beside the skill ids 6 to 23, and the last value is -1 as an unsigned
  // number, which a signed upper bound alone would let through.
  for (std::uint32_t id : {5u, 24u, 0xFFFFFFFFu}) {
    EXPECT_EQ(modelgame::CallAwardSkillXp(model.Sites.AwardSkillXp, skills, id, 10.0f, 0, 0, 1, 0), 0u);
    EXPECT_EQ(Game.LastAwardSkill, id);
    EXPECT_EQ(Game.LastAwardXp, 10.0f);
  }
  EXPECT_EQ(Game.AwardRejectCount, 3u);
  EXPECT_EQ(Game.AwardCount, 0u);
}

TEST_F(SkillRoutines, TheLevelProgressReachingItsThresholdMarksALevelUp) {
  Game.PlayerSkillData.LevelProgress = 95.0f;  // threshold 100 at character level 1
  Record(OneHanded) = {15.0f, 0.0f, 160.0f};
  modelgame::CallXpForwarder(model, skills, OneHanded, 160.0f);
  // 95 + 0.5 * 16 = 103 passes the threshold of 100. The award only sets the flag; the progress is
  // not reduced here.
  EXPECT_EQ(Game.PlayerSkillData.LevelProgress, 103.0f);
  EXPECT_EQ(Game.LevelUpReady, 1u);
}

TEST_F(SkillRoutines, TheRaiseAdvancesBySeveralLevelsOrOne) {
  // The 40 points already gathered do not survive the raise. Three levels lead from 15 to 18, with
  // a threshold of 10 * 19 = 190.
  Record(OneHanded) = {15.0f, 40.0f, 160.0f};
  modelgame::CallRaiseSkillLevels(model, &Game.Player, OneHanded, 3);
  EXPECT_EQ(Record(OneHanded).Level, 18.0f);
  EXPECT_EQ(Record(OneHanded).Experience, 0.0f);
  EXPECT_EQ(Record(OneHanded).Threshold, 190.0f);
  EXPECT_EQ(Game.ClosingStepCount, 1u);  // only the last round runs it
  EXPECT_EQ(Game.SkillIncreaseEvents, 3u);

  // A count of 0 still raises one level.
  modelgame::CallRaiseSkillLevels(model, &Game.Player, OneHanded, 0);
  EXPECT_EQ(Record(OneHanded).Level, 19.0f);
  modelgame::CallRaiseSkillLevels(model, &Game.Player, 30, 2);
  // Three rounds and one round make four awards; the call with stat 30 adds none.
  EXPECT_EQ(Game.AwardCount, 4u);  // no award for a stat outside the skills
}

TEST_F(SkillRoutines, HelpersGiveTheirFormulas) {
  float out[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
  Game.Params[Smithing - 6] = {1.5f, 2.0f, 12.0f, 5.0f, 1};
  // The answer is a bool in AL, so the upper bytes of EAX are masked off.
  EXPECT_EQ(modelgame::CallSkillParams(model, Smithing, out) & 0xFF, 1u);
  EXPECT_EQ(out[0], 1.5f);
  EXPECT_EQ(out[1], 2.0f);
  EXPECT_EQ(out[2], 12.0f);
  EXPECT_EQ(out[3], 5.0f);
  // Both refused calls share this array, the one with an id below the skills and the one without
  // parameters. Neither may write to it.
  float untouched[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
  EXPECT_EQ(modelgame::CallSkillParams(model, 5, untouched) & 0xFF, 0u);
  Game.Params[Smithing - 6].HasParams = 0;
  EXPECT_EQ(modelgame::CallSkillParams(model, Smithing, untouched) & 0xFF, 0u);
  EXPECT_EQ(untouched[0], -1.0f);

  EXPECT_EQ(modelgame::CallSkillThreshold(model, 50.0f, 10.0f, 5.0f), 505.0f);
  // The maximum itself still has a threshold, 100 * 10 + 0; only levels above it give 0. With the
  // maximum at 150, level 101 has one again.
  EXPECT_EQ(modelgame::CallSkillThreshold(model, 100.0f, 10.0f, 0.0f), 1000.0f);
  EXPECT_EQ(modelgame::CallSkillThreshold(model, 101.0f, 10.0f, 0.0f), 0.0f);  // above the maximum
  Game.SkillMaximum = 150.0f;
  EXPECT_EQ(modelgame::CallSkillThreshold(model, 101.0f, 10.0f, 0.0f), 1010.0f);
  EXPECT_EQ(modelgame::CallPcXp(model, 25.0f), 12.5f);
}

}  // namespace
