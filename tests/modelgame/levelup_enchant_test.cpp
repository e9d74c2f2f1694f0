// The model's level-up and enchanting routines, unpatched.
#include <gtest/gtest.h>

#include "modelgame/game_calls.h"
#include "modelgame/game_data.h"
#include "tests/modelgame/layouts.h"

namespace {

using modelgame::Game;

// Runs the model's perk award, level-up gains and two enchanting routines and compares the numbers
// they leave with hand-worked ones. Each test first lays out a model, then sets the inputs in the
// shared Game object, calls the routine through its wrapper and reads the results from Game or
// from the structure it passed. Calls within a test build on each other, since totals, counters
// and item fields carry over from one to the next.
TEST(PerkAward, TheOlderFormLevelsUpAndAddsOnePoint) {
  const modelgame::ModelLayout model = modelgame::LayOut(0x051A0000);
  ASSERT_EQ(model.Perk, modelgame::PerkForm::Older);
  // The award takes the threshold off the progress and keeps the rest: 150 - 100 = 50.
  Game.PlayerSkillData.LevelProgress = 150.0f;  // threshold 100 at level 1
  Game.Player.PerkCount = 3;
  EXPECT_EQ(modelgame::CallPerkAward(model), 2u);
  EXPECT_EQ(Game.Player.Level, 2);
  EXPECT_EQ(Game.Player.PerkCount, 4);
  EXPECT_EQ(Game.PlayerSkillData.LevelProgress, 50.0f);
  EXPECT_EQ(Game.PlayerSkillData.LevelThreshold, 125.0f);  // 75 + 25 * 2
  EXPECT_EQ(Game.CharacterLevelUps, 1u);
  EXPECT_EQ(Game.LastNotifiedLevel, 2);
  EXPECT_EQ(Game.LastMenuHealth, 100.0f);
  // The game's own 8-bit increment wraps.
  Game.Player.PerkCount = 255;
  // The progress is now 50 of 125, so this call also shows that the added point does not depend on
  // reaching the threshold: 255 + 1 is stored as 0.
  modelgame::CallPerkAward(model);
  EXPECT_EQ(Game.Player.PerkCount, 0);
}

TEST(PerkAward, TheNewerFormAddsPointsAndSkipsANegativeSum) {
  const modelgame::ModelLayout model = modelgame::LayOut(0x06570000);
  ASSERT_EQ(model.Perk, modelgame::PerkForm::Newer);
  // Expected is both the count stored and the value returned, so a skipped store must return the
  // old count. 5 - 7 = -2 is negative and leaves 5, while 5 - 5 = 0 is not negative and is stored.
  // 250 + 10 = 260 is positive as a 32-bit sum, so its low byte, 4, is stored.
  struct Case {
    std::uint8_t Count;
    std::int32_t Points;
    std::uint8_t Expected;
  };
  const Case cases[] = {
      {5, 2, 7}, {5, -2, 3}, {5, -5, 0}, {5, -7, 5},  // a negative sum is not stored
      {3, 0, 3}, {250, 10, 4},                        // the game's own 8-bit sum wraps
      {0, -1, 0},
  };
  for (const Case& c : cases) {
    Game.Player.PerkCount = c.Count;
    EXPECT_EQ(modelgame::CallPerkAward(model, c.Points), c.Expected) << int(c.Count) << " " << c.Points;
    EXPECT_EQ(Game.Player.PerkCount, c.Expected);
  }
}

TEST(LevelUpGains, TheChosenAttributeGainsAndOnlyStaminaRaisesTheCarryWeight) {
  const modelgame::ModelLayout model = modelgame::LayOut(0x07070000);
  modelgame::StatOwner& stats = Game.Player.Stats;
  modelgame::LevelUpChoice choice{};
  choice.StatId = modelgame::HealthId;
  modelgame::CallLevelUpGains(model, &choice);
  EXPECT_EQ(stats.Base[modelgame::HealthId], 110.0f);
  EXPECT_EQ(stats.Base[modelgame::CarryWeightId], 300.0f);
  EXPECT_EQ(choice.ShownGain, 10.0f);
  EXPECT_EQ(choice.ShownValue, 110.0f);

  choice.StatId = modelgame::MagickaId;
  // The gain is an integer in the game's data, loaded with FILD, while the carry-weight gain set
  // further down is a float and may hold a fraction.
  Game.AttributeGain = 7;
  modelgame::CallLevelUpGains(model, &choice);
  EXPECT_EQ(stats.Base[modelgame::MagickaId], 107.0f);
  EXPECT_EQ(stats.Base[modelgame::CarryWeightId], 300.0f);

  choice.StatId = modelgame::StaminaId;
  Game.CarryWeightGain = 5.5f;
  modelgame::CallLevelUpGains(model, &choice);
  EXPECT_EQ(stats.Base[modelgame::StaminaId], 107.0f);
  EXPECT_EQ(stats.Base[modelgame::CarryWeightId], 305.5f);
  EXPECT_EQ(Game.CarryWeightRaises, 1u);

  // Neither id is one of the three attributes, and 27 is one past the 26 that the routine compares
  // with. The bases must stay as they were, yet both calls still count as choices: 3 + 2 = 5.
  for (std::uint32_t other : {23u, 27u}) {
    choice.StatId = other;
    modelgame::CallLevelUpGains(model, &choice);
  }
  EXPECT_EQ(stats.Base[23], 15.0f);
  EXPECT_EQ(stats.Base[27], 0.0f);
  EXPECT_EQ(Game.LevelUpChoices, 5u);
}

// With the JNE's displacement 0 the carry-weight step must run for every choice: the code after
// the JNE holds no Stamina-only assumption.
TEST(LevelUpGains, WithTheBranchFallingThroughEveryChoiceRaisesTheCarryWeight) {
  const modelgame::ModelLayout model = modelgame::LayOutAt(modelgame::ScanLayoutSites(), modelgame::PerkForm::Newer);
  *reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(model.Sites.LevelUpGains + 0x71)) = 0;
  modelgame::LevelUpChoice choice{};
  // Health is not Stamina, so the JNE is taken. With displacement 0 it lands on +0x72, the
  // instruction that also follows when it is not taken, so the carry weight goes from 300 to 305.
  choice.StatId = modelgame::HealthId;
  modelgame::CallLevelUpGains(model, &choice);
  EXPECT_EQ(Game.Player.Stats.Base[modelgame::HealthId], 110.0f);
  EXPECT_EQ(Game.Player.Stats.Base[modelgame::CarryWeightId], 305.0f);
}

// The second and fourth values of each effect are results that the magnitude routine fills in. The
// third is the cost per unit of magnitude: a first effect raised to 20 costs 20 * 0.5 = 10.
modelgame::EnchantItem TwoEffects() {
  modelgame::EnchantItem item{};
  item.EffectCount = 2;
  item.Effects[0] = {10.0f, 0.0f, 0.5f, 0.0f};
  item.Effects[1] = {4.0f, 0.0f, 2.0f, 0.0f};
  item.BaseCharges = 10.0f;
  item.SoulSize = 3;  // factor 2
  return item;
}

TEST(Enchanting, BothRoutinesReadEnchantingThroughOperationOne) {
  const modelgame::ModelLayout model = modelgame::LayOut(0x091D0000);
  modelgame::StatOwner& stats = Game.Player.Stats;
  stats.Base[modelgame::EnchantingId] = 50.0f;
  stats.Modifier[modelgame::EnchantingId] = 14.0f;  // operation 1: 64
  // A bonus this large would show at once in every figure below if either routine read the skill
  // through the getter instead of operation 1, which gives base plus modifier.
  Game.FormulaBonus[modelgame::EnchantingId] = 1000.0f;  // the getter's alone: not seen here
  modelgame::EnchantItem item = TwoEffects();

  // factor 1 + 64 / 64 = 2: magnitudes 20 and 8, costs 10 and 16.
  EXPECT_EQ(modelgame::CallEnchantMagnitude(model, &item), 26.0f);
  EXPECT_EQ(Game.LastEnchantLevel, 64.0f);
  EXPECT_EQ(item.Effects[0].Magnitude, 20.0f);
  EXPECT_EQ(item.Effects[1].Magnitude, 8.0f);
  EXPECT_EQ(item.Effects[0].Cost, 10.0f);
  EXPECT_EQ(item.TotalCost, 26.0f);

  // 10 * (1 + 64 / 32) * 2 = 60, over two effects: 30 charges of cost 26 / 30.
  EXPECT_EQ(modelgame::CallEnchantCharges(model, &item), 30u);
  EXPECT_EQ(item.Charges, 30u);
  EXPECT_FLOAT_EQ(item.ChargeCost, 26.0f / 30.0f);
  EXPECT_EQ(Game.EnchantReads, 2u);

  // Truncation toward zero, and no soul, no charges.
  stats.Modifier[modelgame::EnchantingId] = 15.0f;  // 65: 10 * (1 + 65 / 32) * 2 / 2 = 30.3125
  EXPECT_EQ(modelgame::CallEnchantCharges(model, &item), 30u);
  // With this soul size the count is 0, and the cost per charge must come out as 0 rather than as
  // a division by zero.
  item.SoulSize = 6;
  EXPECT_EQ(modelgame::CallEnchantCharges(model, &item), 0u);
  EXPECT_EQ(item.ChargeCost, 0.0f);
}

TEST(Enchanting, MagnitudesStayWithinZeroAndTheMaximum) {
  const modelgame::ModelLayout model = modelgame::LayOut(0x091D0000);
  Game.Player.Stats.Base[modelgame::EnchantingId] = 64.0f;
  Game.EnchantMaxMagnitude = 15.0f;
  modelgame::EnchantItem item = TwoEffects();
  // At level 64 the factor is 2, so the raw magnitudes are 20 and -8. One is cut to the maximum of
  // 15, the other raised to 0.
  item.Effects[1].BaseMagnitude = -4.0f;
  modelgame::CallEnchantMagnitude(model, &item);
  EXPECT_EQ(item.Effects[0].Magnitude, 15.0f);
  EXPECT_EQ(item.Effects[1].Magnitude, 0.0f);
  // The costs follow from the limited magnitudes: 15 * 0.5 + 0 * 2 = 7.5. The raw ones would give
  // 10 - 16 = -6.
  EXPECT_EQ(item.TotalCost, 7.5f);
}

}  // namespace
