// Level-up hooks in the model game: perk points through both forms of the award, attribute and
// carry-weight gains by level through the level-up routine, and the four stubs' register contracts.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "hooks/entry_points.h"
#include "hooks/handoff.h"
#include "hooks/levelup_handlers.h"
#include "modelgame/game_calls.h"
#include "modelgame/game_data.h"
#include "modelgame/register_probe.h"
#include "settings/settings_vars.h"
#include "tests/hooks/patched_model.h"

namespace {

using hookstest::AddressOf;
using modelgame::Game;

constexpr std::int32_t GameAttributeGain = 7;
constexpr float GameCarryWeightGain = 5.0f;

// ---------------------------------------------------------------------------------------------
// Perk points

struct PerkCase {
  const char* Name;
  std::uint16_t Level;  // the player's level when the handler reads it
  std::uint8_t Count;
  float TablePoints;    // PerkTable's element for Level (when Level lies in 2..10000)
  std::int32_t Delta;   // the points the game adds (the older form always adds 1)
  std::uint8_t Expected;
};

// Cases the older form (delta 1) shares with the newer.
const PerkCase SharedPerkCases[] = {
    {"table points instead of the game's point", 10, 3, 2.0f, 1, 5},
    {"table points stop at 255", 10, 250, 10.0f, 1, 255},
    {"table element 256 stops at 255", 30, 0, 256.0f, 1, 255},
    {"zero points in the table", 10, 3, 0.0f, 1, 3},
    {"first table level", 2, 0, 3.0f, 1, 3},
    {"last table level", 10000, 7, 1.0f, 1, 8},
    {"level 1 adds the game's point", 1, 4, 9.0f, 1, 5},
    {"level 10001 adds the game's point", 10001, 4, 9.0f, 1, 5},
    {"level 1 stops at 255 where the game wraps", 1, 255, 9.0f, 1, 255},
};

// Newer form only: the game passes its own number of points.
const PerkCase NewerPerkCases[] = {
    {"delta 0 still takes the table", 5, 1, 3.0f, 0, 4},
    {"a large delta is not used at a table level", 10, 0, 2.0f, 300, 2},
    {"a large delta at level 1 stops at 255", 1, 0, 2.0f, 300, 255},
    {"negative delta", 5, 5, 9.0f, -2, 3},
    {"negative delta to zero", 5, 5, 9.0f, -5, 0},
};

void SetUpPerkCase(const PerkCase& c, std::uint16_t levelBeforeAward) {
  drav::PerkTable = {};
  if (c.Level >= drav::PerkFirstLevel && c.Level <= drav::PerkLastLevel)
    drav::PerkTable[c.Level - drav::PerkFirstLevel] = c.TablePoints;
  Game.Player.Level = levelBeforeAward;
  Game.Player.PerkCount = c.Count;
}

TEST(PerkAward, NewerFormThroughTheGame) {
  const modelgame::ModelLayout layout = hookstest::LayOutGame(hookstest::NewerFormVersion);
  drav::bUsePerksAtLevelUp = 1;
  hookstest::Install(hookstest::NewerFormVersion);
  std::vector<PerkCase> cases(std::begin(SharedPerkCases), std::end(SharedPerkCases));
  cases.insert(cases.end(), std::begin(NewerPerkCases), std::end(NewerPerkCases));
  for (const PerkCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUpPerkCase(c, c.Level);
    // The routine returns the count it finds after the store: ECX came back from the stub intact.
    EXPECT_EQ(c.Expected, modelgame::CallPerkAward(layout, c.Delta));
    EXPECT_EQ(c.Expected, Game.Player.PerkCount);
  }
}

TEST(PerkAward, OlderFormThroughTheGame) {
  const modelgame::ModelLayout layout = hookstest::LayOutGame(hookstest::OlderFormVersion);
  drav::bUsePerksAtLevelUp = 1;
  hookstest::Install(hookstest::OlderFormVersion);
  for (const PerkCase& c : SharedPerkCases) {
    SCOPED_TRACE(c.Name);
    SetUpPerkCase(c, static_cast<std::uint16_t>(c.Level - 1));  // the routine raises the level first
    EXPECT_EQ(c.Level, modelgame::CallPerkAward(layout));
    EXPECT_EQ(c.Level, Game.Player.Level);
    EXPECT_EQ(c.Expected, Game.Player.PerkCount);
  }
}

TEST(PerkAward, NewerFormGameSkipsASumBelowZero) {
  // Count 5 and -7 points: the game itself stores nothing, so the stub is not reached.
  const modelgame::ModelLayout layout = hookstest::LayOutGame(hookstest::NewerFormVersion);
  drav::bUsePerksAtLevelUp = 1;
  hookstest::Install(hookstest::NewerFormVersion);
  Game.Player.Level = 5;
  Game.Player.PerkCount = 5;
  EXPECT_EQ(5u, modelgame::CallPerkAward(layout, -7));
  EXPECT_EQ(5, Game.Player.PerkCount);
}

TEST(PerkAward, NewerStubKeepsRegistersAndClampsANegativeSumAtZero) {
  hookstest::LayOutGame(hookstest::NewerFormVersion);
  drav::bUsePerksAtLevelUp = 1;
  hookstest::Install(hookstest::NewerFormVersion);
  Game.Player.Level = 5;
  Game.Player.PerkCount = 5;
  modelgame::ProbeCall call;
  call.Target = drav::EntryAddress(PerkAwardStubNew);
  call.In = hookstest::MarkedRegisters();
  call.In.Ecx = AddressOf(&Game.Player);
  call.In.Edx = static_cast<std::uint32_t>(-7);
  call.In.Eax = 0xA1A1A1FE;  // the game's 8-bit sum in AL, which must not be stored
  call.X87 = {3.25};
  const modelgame::ProbeResult result = modelgame::RunProbe(call);
  EXPECT_EQ(0, Game.Player.PerkCount);
  hookstest::ExpectRegisters(call.In, result.Out);
  EXPECT_EQ(0, result.EspDelta);
  ASSERT_EQ(1u, result.X87.size());
  EXPECT_EQ(3.25L, result.X87[0]);
}

TEST(PerkAward, OlderStubKeepsRegistersAndAddsOnePoint) {
  hookstest::LayOutGame(hookstest::OlderFormVersion);
  drav::bUsePerksAtLevelUp = 1;
  hookstest::Install(hookstest::OlderFormVersion);
  Game.Player.Level = 1;
  Game.Player.PerkCount = 4;
  modelgame::ProbeCall call;
  call.Target = drav::EntryAddress(PerkAwardStubOld);
  call.In = hookstest::MarkedRegisters();
  call.In.Eax = AddressOf(&Game.Player);
  call.In.Edx = 0xFFFFFFF0;  // no delta is taken from EDX in this form
  call.X87 = {3.25, -1.5};
  const modelgame::ProbeResult result = modelgame::RunProbe(call);
  EXPECT_EQ(5, Game.Player.PerkCount);
  hookstest::ExpectRegisters(call.In, result.Out);
  EXPECT_EQ(0, result.EspDelta);
  ASSERT_EQ(2u, result.X87.size());
  EXPECT_EQ(3.25L, result.X87[0]);
  EXPECT_EQ(-1.5L, result.X87[1]);
}

TEST(PerkAward, WholeRoutineKeepsTheGameConvention) {
  // The newer form's routine, run with the stub in it: callee-saved registers and an empty x87 stack.
  const modelgame::ModelLayout layout = hookstest::LayOutGame(hookstest::NewerFormVersion);
  drav::bUsePerksAtLevelUp = 1;
  hookstest::Install(hookstest::NewerFormVersion);
  drav::PerkTable[10 - drav::PerkFirstLevel] = 2.0f;
  Game.Player.Level = 10;
  Game.Player.PerkCount = 1;
  modelgame::ProbeCall call;
  call.Target = layout.PerkAwardRoutine;
  call.In = hookstest::MarkedRegisters();
  call.Stack = {1};
  const modelgame::ProbeResult result = modelgame::RunProbe(call);
  EXPECT_EQ(3u, result.Out.Eax);
  hookstest::ExpectCalleeSaved(call.In, result.Out);
  EXPECT_EQ(0, result.EspDelta);  // cdecl: the caller removes the points
  EXPECT_TRUE(result.X87.empty());
}

// ---------------------------------------------------------------------------------------------
// Attribute and carry-weight gains through the game's level-up routine

class LevelUpGains : public ::testing::Test {
 protected:
  void SetUp() override {
    layout_ = hookstest::LayOutGame(hookstest::NewerFormVersion);
    Game.AttributeGain = GameAttributeGain;
    Game.CarryWeightGain = GameCarryWeightGain;
    Game.Player.Level = 10;
  }

  void Install() { hookstest::Install(hookstest::NewerFormVersion); }

  struct Gain {
    float Attribute;      // what the chosen attribute's base value rose by
    float CarryWeight;    // what the carry weight rose by
    std::uint32_t CarrySteps;  // carry-weight steps the routine ran
  };

  Gain Choose(std::uint32_t statId) {
    modelgame::LevelUpChoice choice{};
    choice.StatId = statId;
    const float attributeBefore = Game.Player.Stats.Base[statId];
    const float carryBefore = Game.Player.Stats.Base[modelgame::CarryWeightId];
    const std::uint32_t stepsBefore = Game.CarryWeightRaises;
    modelgame::CallLevelUpGains(layout_, &choice);
    EXPECT_EQ(choice.ShownGain, Game.Player.Stats.Base[statId] - attributeBefore);
    return {choice.ShownGain, Game.Player.Stats.Base[modelgame::CarryWeightId] - carryBefore,
            Game.CarryWeightRaises - stepsBefore};
  }

  modelgame::ModelLayout layout_;
};

TEST_F(LevelUpGains, HealthTableWalk) {
  drav::bUseHealthAtLevelUp = 1;
  drav::HealthTable = {{5, 10}, {10, 20}, {10, 25}, {20, 30}};
  Install();
  const struct {
    std::uint16_t Level;
    float Gain;
  } cases[] = {{1, 7.0f},   {4, 7.0f},   {5, 10.0f},  {9, 10.0f},    {10, 20.0f},
               {11, 25.0f}, {19, 25.0f}, {20, 30.0f}, {10000, 30.0f}, {65535, 30.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Level);
    Game.Player.Level = c.Level;
    EXPECT_EQ(c.Gain, Choose(modelgame::HealthId).Attribute);
  }
}

TEST_F(LevelUpGains, EachAttributeItsOwnTableAndSwitch) {
  drav::bUseHealthAtLevelUp = 1;  // empty table: the game's value
  drav::bUseStaminaAtLevelUp = 1;
  drav::StaminaTable = {{1, static_cast<std::uint32_t>(-3)}};  // Points are signed
  drav::MagickaTable = {{1, 40}};  // its switch is off
  Install();
  EXPECT_EQ(7.0f, Choose(modelgame::HealthId).Attribute);
  EXPECT_EQ(7.0f, Choose(modelgame::MagickaId).Attribute);
  EXPECT_EQ(-3.0f, Choose(modelgame::StaminaId).Attribute);
  EXPECT_EQ(1u, Game.CarryWeightRaises);  // only the Stamina choice ran the carry-weight step
}

TEST_F(LevelUpGains, CarryWeightBySwitchAndChoice) {
  struct CarryCase {
    const char* Name;
    std::uint8_t Health, Magicka, Stamina;  // the three carry-weight switches
    std::uint32_t Choice;
    float Expected;
  };
  const CarryCase cases[] = {
      {"Health on", 1, 0, 0, modelgame::HealthId, 2.5f},
      {"Health off, Stamina on", 0, 0, 1, modelgame::HealthId, 0.0f},
      {"Magicka on", 0, 1, 0, modelgame::MagickaId, 1.25f},
      {"Magicka off, Health on", 1, 0, 0, modelgame::MagickaId, 0.0f},
      {"Stamina on", 0, 0, 1, modelgame::StaminaId, 7.5f},
      {"Stamina off, Health on", 1, 0, 0, modelgame::StaminaId, GameCarryWeightGain},
  };
  for (const CarryCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    drav::bUseCarryWeightAtHealthLevelUp = c.Health;
    drav::bUseCarryWeightAtMagickaLevelUp = c.Magicka;
    drav::bUseCarryWeightAtStaminaLevelUp = c.Stamina;
    drav::CarryWeightHealthTable = {{1, std::bit_cast<std::uint32_t>(2.5f)}};
    drav::CarryWeightMagickaTable = {{1, std::bit_cast<std::uint32_t>(1.25f)}};
    drav::CarryWeightStaminaTable = {{1, std::bit_cast<std::uint32_t>(7.5f)}};
    Install();
    const Gain gain = Choose(c.Choice);
    EXPECT_EQ(1u, gain.CarrySteps);  // the step runs for every choice
    EXPECT_EQ(c.Expected, gain.CarryWeight);
    EXPECT_EQ(7.0f, gain.Attribute);  // no attribute switch: the game's gain
  }
}

TEST_F(LevelUpGains, CarryWeightTableAboveTheLevelGivesTheGamesValue) {
  drav::bUseCarryWeightAtHealthLevelUp = 1;
  drav::CarryWeightHealthTable = {{50, std::bit_cast<std::uint32_t>(2.5f)}};
  Install();
  EXPECT_EQ(GameCarryWeightGain, Choose(modelgame::HealthId).CarryWeight);
  Game.Player.Level = 50;
  EXPECT_EQ(2.5f, Choose(modelgame::HealthId).CarryWeight);
}

TEST_F(LevelUpGains, WithoutCarrySwitchesOnlyStaminaGainsCarryWeight) {
  drav::bUseHealthAtLevelUp = 1;
  drav::HealthTable = {{1, 12}};
  Install();
  const Gain health = Choose(modelgame::HealthId);
  EXPECT_EQ(12.0f, health.Attribute);
  EXPECT_EQ(0u, health.CarrySteps);
  const Gain stamina = Choose(modelgame::StaminaId);
  EXPECT_EQ(1u, stamina.CarrySteps);
  EXPECT_EQ(GameCarryWeightGain, stamina.CarryWeight);
}

TEST_F(LevelUpGains, WholeRoutineKeepsTheGameConvention) {
  drav::bUseHealthAtLevelUp = 1;
  drav::HealthTable = {{1, 12}};
  drav::bUseCarryWeightAtHealthLevelUp = 1;
  drav::CarryWeightHealthTable = {{1, std::bit_cast<std::uint32_t>(2.5f)}};
  Install();
  modelgame::LevelUpChoice choice{};
  choice.StatId = modelgame::HealthId;
  modelgame::ProbeCall call;
  call.Target = layout_.Sites.LevelUpGains;
  call.In = hookstest::MarkedRegisters();
  call.In.Ecx = AddressOf(&choice);
  const modelgame::ProbeResult result = modelgame::RunProbe(call);
  hookstest::ExpectCalleeSaved(call.In, result.Out);
  EXPECT_EQ(0, result.EspDelta);
  EXPECT_TRUE(result.X87.empty());
  EXPECT_EQ(12.0f, choice.ShownGain);
  EXPECT_EQ(2.5f, Game.TotalCarryWeightGained);
}

// ---------------------------------------------------------------------------------------------
// The gain stubs, entered directly with the game's registers

class GainStubs : public LevelUpGains {
 protected:
  void SetUp() override {
    LevelUpGains::SetUp();
    drav::bUseHealthAtLevelUp = 1;
    drav::HealthTable = {{1, 16777217}};  // exact only as an integer loaded by FILD
    drav::bUseCarryWeightAtHealthLevelUp = 1;
    drav::CarryWeightHealthTable = {{1, std::bit_cast<std::uint32_t>(2.5f)}};
    Install();
  }

  modelgame::ProbeResult Enter(void (*stub)(), std::uint32_t statId) {
    choice_.StatId = statId;
    modelgame::ProbeCall call;
    call.Target = drav::EntryAddress(stub);
    call.In = in_;
    call.X87 = {-0.5};
    return modelgame::RunProbe(call);
  }

  modelgame::LevelUpChoice choice_{};
  modelgame::ProbeRegisters in_ = [this] {
    modelgame::ProbeRegisters in = hookstest::MarkedRegisters();
    in.Edi = AddressOf(&choice_);
    return in;
  }();
};

TEST_F(GainStubs, AttributeGainStubLeavesTheGainAsFildWould) {
  const modelgame::ProbeResult health = Enter(AttributeGainStub, modelgame::HealthId);
  hookstest::ExpectRegisters(in_, health.Out);
  EXPECT_EQ(0, health.EspDelta);
  ASSERT_EQ(2u, health.X87.size());
  EXPECT_EQ(16777217.0L, health.X87[0]);
  EXPECT_EQ(-0.5L, health.X87[1]);

  // A StatId outside 24 to 26: the game's integer setting.
  const modelgame::ProbeResult other = Enter(AttributeGainStub, 7);
  hookstest::ExpectRegisters(in_, other.Out);
  ASSERT_EQ(2u, other.X87.size());
  EXPECT_EQ(static_cast<long double>(GameAttributeGain), other.X87[0]);
}

TEST_F(GainStubs, CarryWeightGainStubLeavesTheBitsInEax) {
  const modelgame::ProbeResult health = Enter(CarryWeightGainStub, modelgame::HealthId);
  modelgame::ProbeRegisters expected = in_;
  expected.Eax = std::bit_cast<std::uint32_t>(2.5f);
  hookstest::ExpectRegisters(expected, health.Out);
  EXPECT_EQ(0, health.EspDelta);
  ASSERT_EQ(1u, health.X87.size());
  EXPECT_EQ(-0.5L, health.X87[0]);

  // A StatId outside 24 to 26: the game's float setting, whatever the switches.
  const modelgame::ProbeResult other = Enter(CarryWeightGainStub, 7);
  expected.Eax = std::bit_cast<std::uint32_t>(GameCarryWeightGain);
  hookstest::ExpectRegisters(expected, other.Out);
}

TEST_F(GainStubs, KindsOutsideTheTableKeepTheGamesValue) {
  // Kinds the stubs never form from 24..26 but the handler still has to pass through.
  Game.AttributeGain = -4;
  for (const std::uint32_t kind : {0u, 23u, 27u, drav::CarryKindOffset + 23, drav::CarryKindOffset + 27,
                                   0xFFFFFFFFu}) {
    SCOPED_TRACE(kind);
    drav::LevelUpGainHandler(kind, AddressOf(&Game.AttributeGain));
    EXPECT_EQ(static_cast<std::uint32_t>(-4), drav::GainResult);
  }
}

// ---------------------------------------------------------------------------------------------
// Through the real DLL: the settings file's tables reach the game's level-up routines

TEST(LevelUpPlugin, SettingsFileDrivesPerksGainsAndCarryWeight) {
  for (const std::uint32_t version : {hookstest::NewerFormVersion, hookstest::OlderFormVersion}) {
    SCOPED_TRACE(testing::Message() << std::hex << version);
    hookstest::PluginGame game(version,
                               "bUsePerksAtLevelUp=1\nbUseHealthAtLevelUp=1\n"
                               "bUseCarryWeightAtHealthLevelUp=1\n"
                               "[PerksAtLevelUp]\n10=3\n"
                               "[HealthAtLevelUp]\n5=10\n10=20\n"
                               "[CarryWeightAtHealthLevelUp]\n2=3\n");
    game.Start();
    Game.AttributeGain = GameAttributeGain;
    Game.CarryWeightGain = GameCarryWeightGain;

    Game.Player.Level = version == hookstest::OlderFormVersion ? 9 : 10;  // the older form raises it
    Game.Player.PerkCount = 1;
    modelgame::CallPerkAward(game.layout, 1);
    EXPECT_EQ(4, Game.Player.PerkCount);

    modelgame::LevelUpChoice choice{};
    choice.StatId = modelgame::HealthId;
    modelgame::CallLevelUpGains(game.layout, &choice);
    EXPECT_EQ(20.0f, choice.ShownGain);
    EXPECT_EQ(3.0f, Game.TotalCarryWeightGained);
    choice.StatId = modelgame::MagickaId;  // its switches are off: the game's gain, no carry weight
    modelgame::CallLevelUpGains(game.layout, &choice);
    EXPECT_EQ(7.0f, choice.ShownGain);
    EXPECT_EQ(3.0f, Game.TotalCarryWeightGained);
    EXPECT_EQ(2u, Game.CarryWeightRaises);
    choice.StatId = modelgame::StaminaId;  // the game's carry weight
    modelgame::CallLevelUpGains(game.layout, &choice);
    EXPECT_EQ(8.0f, Game.TotalCarryWeightGained);
  }
}

}  // namespace
