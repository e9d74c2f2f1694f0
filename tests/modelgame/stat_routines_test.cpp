// The model's stat routines, unpatched: getter, StatOwner operations, clamp, actor level, Sneak test.
#include <gtest/gtest.h>

#include "modelgame/game_calls.h"
#include "modelgame/game_data.h"
#include "modelgame/register_probe.h"
#include "tests/modelgame/layouts.h"

namespace {

using modelgame::Game;

// Each test writes stat values into the global Game, calls a routine of the model laid out for
// version 0x08970000 and compares the result. Most calls go through a Call helper; where single
// registers or the stack matter, the test fills a ProbeCall and runs it with RunProbe. The bodies
// leave their changes in Game, such as a null bonus table, and count on the layout made anew for
// each test, since gtest builds a new fixture every time.
class StatRoutines : public ::testing::Test {
 protected:
  modelgame::ModelLayout model = modelgame::LayOut(0x08970000);
  modelgame::StatOwner* owner = &Game.Player.Stats;
};

TEST_F(StatRoutines, TheGetterAddsBaseModifierAndTheBonusOfTheTableItLoads) {
  owner->Base[modelgame::HealthId] = 100.0f;
  owner->Modifier[modelgame::HealthId] = 5.0f;
  Game.FormulaBonus[modelgame::HealthId] = 2.0f;
  EXPECT_EQ(modelgame::CallStatGetter(model, owner, modelgame::HealthId), 107.0f);
  EXPECT_EQ(modelgame::CallStatGetter(model, owner, 40), 0.0f);  // no such stat
  // The table pointer is read on each call; with null the bonus drops out, leaving 100 + 5 = 105.
  Game.FormulaBonusTable = nullptr;
  EXPECT_EQ(modelgame::CallStatGetter(model, owner, modelgame::HealthId), 105.0f);
}

TEST_F(StatRoutines, TheGetterFromItsSecondInstructionRunsOnTheEaxItIsGiven) {
  owner->Base[modelgame::HealthId] = 100.0f;
  float otherBonus[modelgame::StatCount] = {};
  otherBonus[modelgame::HealthId] = 7.0f;
  modelgame::ProbeCall call;
  // Skips the five-byte MOV EAX,[address] that loads the table pointer, so the table comes from
  // the EAX set below. A hook that replaces this instruction resumes here.
  call.Target = model.Sites.StatGetter + 5;
  call.In.Ecx = modeltest::ToAddress(owner);
  call.In.Eax = modeltest::ToAddress(otherBonus);
  call.Stack = {modelgame::HealthId};
  const modelgame::ProbeResult result = modelgame::RunProbe(call);
  EXPECT_EQ(result.EspDelta, 4);  // removes its argument
  ASSERT_EQ(result.X87.size(), 1u);
  // 100 from the base plus 7 from otherBonus; Game's own table is not consulted.
  EXPECT_EQ(result.X87[0], 107.0L);
  EXPECT_EQ(result.Out.Ecx, call.In.Ecx);
}

TEST_F(StatRoutines, OperationsOneAndThreeGiveTheCurrentAndTheBaseValue) {
  owner->Base[modelgame::EnchantingId] = 50.0f;
  owner->Modifier[modelgame::EnchantingId] = 14.0f;
  Game.FormulaBonus[modelgame::EnchantingId] = 1000.0f;  // the getter's alone
  EXPECT_EQ(modelgame::CallStatOwnerValue(owner, modelgame::CurrentValueOp, modelgame::EnchantingId), 64.0f);
  EXPECT_EQ(modelgame::CallStatOwnerValue(owner, modelgame::BaseValueOp, modelgame::EnchantingId), 50.0f);
  // The operation number is also the index of the routine's slot in the owner's vtable.
  EXPECT_EQ(owner->Vtable[modelgame::CurrentValueOp], model.StatOwnerOps[modelgame::CurrentValueOp]);
}

TEST_F(StatRoutines, TheClampLimitsSkillValuesForFormulas) {
  struct Case {
    std::uint32_t Id;
    float Value;
    float Limit;
    float Expected;
  };
  // A value that reaches the limit gives 100, not the limit: under a limit of 10000, 150 passes
  // unchanged but 10000 comes back as 100. Negative values give 0.
  const Case cases[] = {
      {6, 150.0f, 100.0f, 100.0f},  {6, 100.0f, 100.0f, 100.0f}, {6, 99.5f, 100.0f, 99.5f},
      {6, -3.0f, 100.0f, 0.0f},     {6, 150.0f, 10000.0f, 150.0f}, {6, 10000.0f, 10000.0f, 100.0f},
      {24, 150.0f, 100.0f, 150.0f},  // not a skill: unclamped
      {23, 250.0f, 100.0f, 100.0f},
  };
  for (const Case& c : cases) {
    owner->Base[c.Id] = c.Value;
    Game.FormulaLimit = c.Limit;
    EXPECT_EQ(modelgame::CallFormulaClamp(model, owner, c.Id), c.Expected) << c.Id << " " << c.Value << " " << c.Limit;
  }
  EXPECT_EQ(modelgame::CallFormulaClamp(model, nullptr, 6), 0.0f);
}

TEST_F(StatRoutines, TheActorLevelComesInAxAndLeavesTheUpperHalf) {
  Game.Player.Level = 37;
  modelgame::ProbeCall call;
  call.Target = model.Sites.ActorLevel;
  call.In.Eax = 0xABCD1234;
  call.In.Ecx = modeltest::ToAddress(&Game.Player);
  const modelgame::ProbeResult result = modelgame::RunProbe(call);
  // 37 is 0x25 and replaces only the low half, so the 0xABCD marker survives. Callers must mask
  // the result, as the last check does.
  EXPECT_EQ(result.Out.Eax, 0xABCD0025u);
  EXPECT_EQ(result.EspDelta, 0);
  EXPECT_TRUE(result.X87.empty());
  EXPECT_EQ(modelgame::CallActorLevel(model, &Game.Player) & 0xFFFF, 37u);
}

TEST_F(StatRoutines, TheSneakTestGoesOnOnlyWhenSneakEqualsK) {
  owner->Base[modelgame::SneakId] = 100.0f;
  EXPECT_EQ(modelgame::CallSneakTest(model, &Game.Player), 1u);
  EXPECT_EQ(Game.SneakMasteryCount, 1u);
  EXPECT_EQ(Game.Player.ActorFlags & 1, 1);

  owner->Base[modelgame::SneakId] = 99.0f;
  EXPECT_EQ(modelgame::CallSneakTest(model, &Game.Player), 0u);
  owner->Base[modelgame::SneakId] = 101.0f;
  EXPECT_EQ(modelgame::CallSneakTest(model, &Game.Player), 0u);
  // The comparison value is data, not a constant: 101, refused just before, now passes.
  Game.SneakMasteryValue = 101.0f;
  EXPECT_EQ(modelgame::CallSneakTest(model, &Game.Player), 1u);
  // The value is the getter's: its bonus counts.
  Game.FormulaBonus[modelgame::SneakId] = 1.0f;
  // 101 + 1 = 102 no longer equals 101.
  EXPECT_EQ(modelgame::CallSneakTest(model, &Game.Player), 0u);
  Game.FormulaBonus[modelgame::SneakId] = 0.0f;

  Game.SneakExcludedActor = &Game.Player;  // the global compared at +0x26
  EXPECT_EQ(modelgame::CallSneakTest(model, &Game.Player), 0u);
  // Cleared so that the next refusal can come only from menu mode.
  Game.SneakExcludedActor = nullptr;
  Game.InMenuMode = 1;
  EXPECT_EQ(modelgame::CallSneakTest(model, &Game.Player), 0u);
  Game.InMenuMode = 0;
  EXPECT_EQ(modelgame::CallSneakTest(model, nullptr), 0u);
  // Only the calls with 100 against 100 and 101 against 101 passed.
  EXPECT_EQ(Game.SneakMasteryCount, 2u);
  // Refused calls count as runs too, even the one with a null actor.
  EXPECT_EQ(Game.SneakTestRuns, 8u);
}

}  // namespace
