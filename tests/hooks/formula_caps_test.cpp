// Formula and enchanting caps in the model game: the stat getter's hook for the player and other
// owners, the game's clamp and Sneak test as the formula caps rewrite them, the Enchanting level
// that the two enchanting routines see, and the register contracts of the hook and both stubs.
#include <gtest/gtest.h>
#include <xbyak.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "hooks/entry_points.h"
#include "hooks/formula_caps.h"
#include "modelgame/game_calls.h"
#include "modelgame/game_data.h"
#include "modelgame/register_probe.h"
#include "patching/game_values.h"
#include "settings/settings_vars.h"
#include "tests/hooks/patched_model.h"

namespace {

using hookstest::AddressOf;
using modelgame::Game;

// Writes caps and switches into the plugin's global settings, patches a model game with them, then
// feeds stat values in and compares what the patched routines give. Plain calls check the values;
// RunProbe enters the code with chosen registers, stack words and x87 contents and reports what is
// left of them. Game and the drav settings are global state shared by the tests, so the fixtures
// lay the model out first, and the switches have to be set before Install. The last two tests go
// through PluginGame instead, where the caps come from settings text.
constexpr std::uint32_t Version = hookstest::NewerFormVersion;
// StatId 5, one below this, serves the tests as a stat that is no skill and so must stay uncapped.
constexpr std::uint32_t OneHandedId = 6;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// An enchantment of one effect (base magnitude 10) with 100 base charges.
modelgame::EnchantItem OneEffectItem() {
  modelgame::EnchantItem item{};
  item.EffectCount = 1;
  item.Effects[0] = {10.0f, 0.0f, 1.0f, 0.0f};
  item.BaseCharges = 100.0f;
  return item;
}

// The array is indexed by skill and not by StatId, hence the conversion. Returning a reference
// lets a test assign the cap directly.
float& FormulaCap(std::uint32_t id) { return drav::FormulaCapArray[drav::SkillIndex(id)]; }

// The value the game's getter gives (before any hook): Base + Modifier + the getter's bonus.
void SetStat(modelgame::StatOwner& owner, std::uint32_t id, float base, float bonus = 0.0f) {
  owner.Base[id] = base;
  owner.Modifier[id] = 0.0f;
  // The bonus is kept per StatId and not per owner, so it counts for the player and for other_
  // alike. The default of 0 also clears a bonus that an earlier case left for the same id.
  Game.FormulaBonus[id] = bonus;
}

class FormulaCaps : public ::testing::Test {
 protected:
  void SetUp() override {
    layout_ = hookstest::LayOutGame(Version);
    // other_ is built by the test and not by the game, so it needs a stat owner's vtable before
    // the game's code runs on it. LayOutGame comes first because Game is read here.
    other_.Vtable = Game.StatOwnerVtable;
  }

  void InstallFormulaCaps() {
    // Has to precede Install, which patches according to the switches. The caps themselves may
    // still change afterwards, as the Sneak test does.
    drav::bUseSkillFormulaCaps = 1;
    hookstest::Install(Version);
  }

  modelgame::StatOwner& Player() { return Game.Player.Stats; }

  modelgame::ModelLayout layout_;
  modelgame::StatOwner other_{};  // an actor other than the player
};

// Covers both sides of each condition of the cap: the value against the cap, the player against
// another owner, and skill ids against the ids below and above them. Only a value greater than its
// cap may change.
TEST_F(FormulaCaps, GetterClampsOnlyThePlayersSkills) {
  FormulaCap(OneHandedId) = 100.0f;
  FormulaCap(modelgame::EnchantingId) = 50.0f;
  InstallFormulaCaps();
  struct GetterCase {
    const char* Name;
    bool OfPlayer;
    std::uint32_t Id;
    float Base, Bonus, Expected;
  };
  // With a base of 95 and a bonus of 10 the getter gives 105, which is cut to 100. A cap applied
  // to the base alone would let 105 through.
  const GetterCase cases[] = {
      {"above the cap", true, OneHandedId, 150.0f, 0.0f, 100.0f},
      {"at the cap", true, OneHandedId, 100.0f, 0.0f, 100.0f},
      {"below the cap", true, OneHandedId, 99.5f, 0.0f, 99.5f},
      {"negative", true, OneHandedId, -5.0f, 0.0f, -5.0f},
      // The bonus comes through the table that the getter's replaced first instruction loads.
      {"above the cap by the getter's bonus", true, OneHandedId, 95.0f, 10.0f, 100.0f},
      {"below the cap with the getter's bonus", true, OneHandedId, 80.0f, 10.0f, 90.0f},
      {"Enchanting, last skill", true, modelgame::EnchantingId, 80.0f, 0.0f, 50.0f},
      {"another actor", false, OneHandedId, 150.0f, 0.0f, 150.0f},
      {"Health", true, modelgame::HealthId, 250.0f, 0.0f, 250.0f},
      {"below the skills", true, 5, 150.0f, 0.0f, 150.0f},
      {"StatId 0", true, 0, 150.0f, 0.0f, 150.0f},
  };
  for (const GetterCase& c : cases) {
    SCOPED_TRACE(c.Name);
    modelgame::StatOwner& owner = c.OfPlayer ? Player() : other_;
    SetStat(owner, c.Id, c.Base, c.Bonus);
    EXPECT_EQ(c.Expected, modelgame::CallStatGetter(layout_, &owner, c.Id));
  }
  // NaN stands apart from the table because it is unequal even to itself, so EXPECT_EQ could not
  // check it. The cap must let it through and not turn it into 100.
  SCOPED_TRACE("NaN");
  SetStat(Player(), OneHandedId, NaN);
  EXPECT_TRUE(std::isnan(modelgame::CallStatGetter(layout_, &Player(), OneHandedId)));
}

// Callers of the getter know nothing of the hook, so registers, stack and x87 contents must be as
// they expect on both paths, capped and uncapped.
TEST_F(FormulaCaps, GetterHookKeepsTheGettersConvention) {
  FormulaCap(OneHandedId) = 100.0f;
  InstallFormulaCaps();
  SetStat(Player(), OneHandedId, 150.0f);
  other_.Base[OneHandedId] = 150.0f;
  for (const bool ofPlayer : {true, false}) {
    SCOPED_TRACE(ofPlayer ? "player" : "another actor");
    modelgame::ProbeCall call;
    call.Target = layout_.Sites.StatGetter;  // through the JMP
    call.In = hookstest::MarkedRegisters();
    call.In.Ecx = AddressOf(ofPlayer ? &Player() : &other_);
    // The first word is the getter's StatId argument. The second is a marker that must be on top
    // once the argument is gone; removing too little or too much would show another word there.
    call.Stack = {OneHandedId, 0x5A5A5A5A};
    // A value the caller already holds on the x87 stack. It has to end up directly below the
    // result, which shows that the hook neither loses it nor leaves extra values behind.
    call.X87 = {2.5};
    const modelgame::ProbeResult result = modelgame::RunProbe(call);
    EXPECT_EQ(call.In.Ecx, result.Out.Ecx);
    hookstest::ExpectCalleeSaved(call.In, result.Out);
    EXPECT_EQ(4, result.EspDelta);  // its one argument removed
    EXPECT_EQ(0x5A5A5A5Au, result.StackTop);
    ASSERT_EQ(2u, result.X87.size());
    EXPECT_EQ(ofPlayer ? 100.0L : 150.0L, result.X87[0]);
    EXPECT_EQ(2.5L, result.X87[1]);
  }
}

// Stands in for the getter's code from its second instruction: records the EAX it is entered
// with, clobbers ECX and EDX, and leaves a value that no 32-bit float holds; removes its argument.
struct GetterTail : Xbyak::CodeGenerator {
  // The addresses of both operands are built into the generated code, so the variables behind them
  // must outlive its last run.
  GetterTail(std::uint32_t* eaxSeen, const double* value) {
    mov(dword[static_cast<void*>(eaxSeen)], eax);
    // The getter is free to change ECX and EDX, so a hook that relied on ECX surviving this code
    // would fail the test.
    mov(ecx, 0x0BADC0DE);
    mov(edx, 0x0BADC0DE);
    fld(qword[static_cast<const void*>(value)]);
    ret(4);
  }
};

// Replaces the rest of the getter with GetterTail to see what a normal call hides: the EAX that
// the hook passes on, its own saving of ECX, and the precision of its result.
TEST_F(FormulaCaps, GetterHookLoadsEaxRestoresEcxAndRoundsToFloat) {
  FormulaCap(OneHandedId) = 0.25f;
  InstallFormulaCaps();
  const double third = 1.0 / 3.0;
  std::uint32_t eaxSeen = 0;
  const std::uint32_t operandCell = 0x13572468;  // what the getter's first instruction loads
  GetterTail tail(&eaxSeen, &third);
  // Both pointers are changed after Install, so that the hook takes these values and goes on into
  // tail instead of the model's getter.
  drav::GetterResume = AddressOf(tail.getCode());
  drav::GetterOperandAddr = AddressOf(&operandCell);
  const struct {
    const char* Name;
    modelgame::StatOwner* Owner;
    std::uint32_t Id;
    // A long double holds float and double values exactly, so the comparison tells 1/3 rounded to
    // float from the double that GetterTail loads. An unrounded result would fail.
    long double Expected;
  } cases[] = {
      {"another actor", &other_, OneHandedId, static_cast<float>(third)},
      {"the player, below the skills", &Player(), 5, static_cast<float>(third)},
      {"the player, capped", &Player(), OneHandedId, 0.25L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Cleared so that the value recorded in the previous case cannot pass for this one.
    eaxSeen = 0;
    modelgame::ProbeCall call;
    call.Target = drav::EntryAddress(FormulaCapGetterHook);
    call.In = hookstest::MarkedRegisters();
    call.In.Ecx = AddressOf(c.Owner);
    call.Stack = {c.Id, 0x5A5A5A5A};
    const modelgame::ProbeResult result = modelgame::RunProbe(call);
    EXPECT_EQ(operandCell, eaxSeen);
    EXPECT_EQ(call.In.Ecx, result.Out.Ecx);
    hookstest::ExpectCalleeSaved(call.In, result.Out);
    EXPECT_EQ(4, result.EspDelta);
    EXPECT_EQ(0x5A5A5A5Au, result.StackTop);
    ASSERT_EQ(1u, result.X87.size());
    EXPECT_EQ(c.Expected, result.X87[0]);
  }
}

// Two limits act here, the cap in the getter and the one in the game's clamp. Getting 500 needs
// both: the getter cuts 600 to 500, and the clamp must no longer stop at 100.
TEST_F(FormulaCaps, GameClampComparesWithTheRaisedLimit) {
  SetStat(Player(), OneHandedId, 600.0f);
  EXPECT_EQ(100.0f, modelgame::CallFormulaClamp(layout_, &Player(), OneHandedId));  // the game's own limit
  FormulaCap(OneHandedId) = 500.0f;
  InstallFormulaCaps();
  EXPECT_EQ(500.0f, modelgame::CallFormulaClamp(layout_, &Player(), OneHandedId));
  SetStat(other_, OneHandedId, 600.0f);
  // The getter does not cap other_, so the full 600 reaches the clamp. It comes back whole only if
  // the raised limit is not below 600.
  EXPECT_EQ(600.0f, modelgame::CallFormulaClamp(layout_, &other_, OneHandedId));
}

TEST_F(FormulaCaps, SneakTestGoesOnFromTheMasteryValue) {
  // K = 100: after the rewritten test the routine goes on when the Sneak value, as the capped
  // getter gives it, is at least K.
  Game.SneakMasteryValue = 100.0f;
  InstallFormulaCaps();
  // In the last case a Sneak of 300 is capped to 90, which is below K, so the routine stops
  // although the uncapped value would have passed. The pair 99.5 and 100 fixes the boundary as
  // inclusive.
  const struct {
    float Sneak, Cap;
    std::uint32_t GoesOn;
  } cases[] = {{50.0f, 200.0f, 0}, {99.5f, 200.0f, 0}, {100.0f, 200.0f, 1},
               {150.0f, 200.0f, 1}, {300.0f, 200.0f, 1}, {300.0f, 90.0f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "Sneak " << c.Sneak << ", cap " << c.Cap);
    SetStat(Player(), modelgame::SneakId, c.Sneak);
    // Set after Install on purpose: each case has its own cap, so the getter hook has to read the
    // array at every call.
    FormulaCap(modelgame::SneakId) = c.Cap;
    // The counter runs on through the cases, so only its difference tells whether this call went
    // past the test.
    const std::uint32_t countBefore = Game.SneakMasteryCount;
    EXPECT_EQ(c.GoesOn, modelgame::CallSneakTest(layout_, &Game.Player));
    EXPECT_EQ(c.GoesOn, Game.SneakMasteryCount - countBefore);
  }
}

TEST_F(FormulaCaps, SneakTestKeepsTheGameConvention) {
  FormulaCap(modelgame::SneakId) = 200.0f;
  InstallFormulaCaps();
  SetStat(Player(), modelgame::SneakId, 150.0f);
  modelgame::ProbeCall call;
  call.Target = layout_.SneakTestRoutine;
  call.In = hookstest::MarkedRegisters();
  call.Stack = {AddressOf(&Game.Player)};
  const modelgame::ProbeResult result = modelgame::RunProbe(call);
  EXPECT_EQ(1u, result.Out.Eax);
  hookstest::ExpectCalleeSaved(call.In, result.Out);
  EXPECT_EQ(0, result.EspDelta);
  // The comparison must pop what it loads. The x87 stack has just eight registers, and a value
  // left at each call would soon overflow it.
  EXPECT_TRUE(result.X87.empty());
}

// ---------------------------------------------------------------------------------------------
// Enchanter caps

class EnchanterCaps : public FormulaCaps {
 protected:
  // The base SetUp has to run first, as it lays out the game. Building the item anew also drops
  // the charges that an earlier case computed.
  void SetUp() override {
    FormulaCaps::SetUp();
    item_ = OneEffectItem();
    item_.SoulSize = 2;
  }

  void Install(std::uint8_t formulaCaps) {
    drav::bUseEnchanterCaps = 1;
    // The two features switch separately, so the enchanting stubs can be tested with and without
    // the getter hook beneath them.
    drav::bUseSkillFormulaCaps = formulaCaps;
    hookstest::Install(Version);
  }

  // The Enchanting level that the magnitude and the charges routine used.
  float MagnitudeLevel() {
    // No case expects -1, so a routine that fails to record a level is noticed instead of
    // returning the level of the call before.
    Game.LastEnchantLevel = -1.0f;
    modelgame::CallEnchantMagnitude(layout_, &item_);
    return Game.LastEnchantLevel;
  }
  float ChargesLevel() {
    Game.LastEnchantLevel = -1.0f;
    modelgame::CallEnchantCharges(layout_, &item_);
    return Game.LastEnchantLevel;
  }

  modelgame::EnchantItem item_{};
};

// The level is the getter's result, formula cap included, cut to the setting. With a formula cap
// of 50, a base of 80 becomes 50 and the setting of 199 no longer matters.
TEST_F(EnchanterCaps, MagnitudeSeesTheSmallerOfSettingAndEnchanting) {
  struct MagnitudeCase {
    const char* Name;
    std::uint8_t FormulaCaps;
    float FormulaCap, Base, Bonus;
    std::int32_t Setting;
    float Expected;
  };
  const MagnitudeCase cases[] = {
      // Without formula caps FormulaCapArray is all 0.0; the getter's own value counts.
      {"below the setting", 0, 0.0f, 150.0f, 0.0f, 199, 150.0f},
      {"above the setting", 0, 0.0f, 250.0f, 0.0f, 199, 199.0f},
      {"at the setting", 0, 0.0f, 199.0f, 0.0f, 199, 199.0f},
      // The getter's value, not StatOwner operation 1's (which lacks the bonus).
      {"the getter's bonus counts", 0, 0.0f, 140.0f, 10.0f, 199, 150.0f},
      {"setting 0", 0, 0.0f, 150.0f, 0.0f, 0, 0.0f},
      {"NaN gives the setting", 0, 0.0f, NaN, 0.0f, 199, 199.0f},
      {"formula cap below the setting", 1, 50.0f, 80.0f, 0.0f, 199, 50.0f},
      {"formula cap above the value", 1, 500.0f, 250.0f, 0.0f, 199, 199.0f},
  };
  for (const MagnitudeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Called again by hand because each case installs with its own formula switch and needs a
    // freshly laid out model to patch.
    SetUp();
    FormulaCap(modelgame::EnchantingId) = c.FormulaCap;
    drav::iMaxEnchantingLevelForMagnitude = c.Setting;
    // Far above every value in the cases, so a magnitude stub that read the charges setting by
    // mistake would return the level uncut.
    drav::iMaxEnchantingLevelForCharges = 10000;
    Install(c.FormulaCaps);
    SetStat(Player(), modelgame::EnchantingId, c.Base, c.Bonus);
    EXPECT_EQ(c.Expected, MagnitudeLevel());
  }
}

TEST_F(EnchanterCaps, ChargesUseTheirOwnSetting) {
  drav::iMaxEnchantingLevelForMagnitude = 10000;
  // Zero is a real cap and does not mean "no limit": the charges routine must see level 0 while
  // magnitude still sees 150.
  drav::iMaxEnchantingLevelForCharges = 0;
  Install(0);
  SetStat(Player(), modelgame::EnchantingId, 150.0f);
  EXPECT_EQ(0.0f, ChargesLevel());
  EXPECT_EQ(150.0f, MagnitudeLevel());
  // Changed after Install without patching again, so the stub has to read the setting at each
  // call.
  drav::iMaxEnchantingLevelForCharges = 120;
  Game.EnchantChargesPerLevel = 0.5f;
  EXPECT_EQ(120.0f, ChargesLevel());
  EXPECT_EQ(6100u, item_.Charges);  // 100 * (1 + 120 * 0.5) * soul factor 1.0: the level reached the formula
}

TEST_F(EnchanterCaps, BothFormulaAndEnchanterCaps) {
  FormulaCap(modelgame::EnchantingId) = 50.0f;
  drav::iMaxEnchantingLevelForMagnitude = 199;
  drav::iMaxEnchantingLevelForCharges = 40;
  Install(1);
  // The getter's 75 + 5 = 80 is first cut to the formula cap of 50. Magnitude keeps 50, as 199 is
  // higher, and charges go down to their own 40.
  SetStat(Player(), modelgame::EnchantingId, 75.0f, 5.0f);
  EXPECT_EQ(50.0f, MagnitudeLevel());
  EXPECT_EQ(40.0f, ChargesLevel());
}

// Apart from the pushed EBX and the level added on top of the x87 stack, the stub must leave
// everything as it found it.
TEST_F(EnchanterCaps, MagnitudeStubLeavesEbxOnTheStack) {
  drav::iMaxEnchantingLevelForMagnitude = 199;
  Install(0);
  SetStat(Player(), modelgame::EnchantingId, 250.0f);
  modelgame::ProbeCall call;
  call.Target = drav::EntryAddress(EnchantMagnitudeStub);
  call.In = hookstest::MarkedRegisters();
  call.In.Ecx = AddressOf(&Player());  // the game has made it the player's StatOwner
  call.Stack = {0x5A5A5A5A};
  call.X87 = {2.5};
  const modelgame::ProbeResult result = modelgame::RunProbe(call);
  // Stricter than ExpectCalleeSaved: EAX, ECX and EDX count as well, since the stub runs in the
  // middle of a game routine that may still be using them.
  hookstest::ExpectRegisters(call.In, result.Out);
  EXPECT_EQ(-4, result.EspDelta);  // one word more: the pushed EBX
  EXPECT_EQ(call.In.Ebx, result.StackTop);
  ASSERT_EQ(2u, result.X87.size());
  EXPECT_EQ(199.0L, result.X87[0]);
  EXPECT_EQ(2.5L, result.X87[1]);
}

TEST_F(EnchanterCaps, ChargesStubAddsTheStatOwnerOffsetToEcx) {
  drav::iMaxEnchantingLevelForCharges = 199;
  Install(0);
  SetStat(Player(), modelgame::EnchantingId, 150.0f);
  modelgame::ProbeCall call;
  call.Target = drav::EntryAddress(EnchantChargesStub);
  call.In = hookstest::MarkedRegisters();
  call.In.Ecx = AddressOf(&Game.Player);  // the player object itself
  call.Stack = {0x5A5A5A5A};
  call.X87 = {2.5};
  const modelgame::ProbeResult result = modelgame::RunProbe(call);
  // The expected registers are the input with ECX alone changed: it comes in as the player object
  // and must go out as the player's StatOwner.
  modelgame::ProbeRegisters expected = call.In;
  expected.Ecx = AddressOf(&Player());
  // Pins the distance between the two objects at 0x60. It is an ASSERT because the register check
  // below means nothing if the model's layout differs.
  ASSERT_EQ(expected.Ecx, call.In.Ecx + 0x60);
  hookstest::ExpectRegisters(expected, result.Out);
  EXPECT_EQ(0, result.EspDelta);
  EXPECT_EQ(0x5A5A5A5Au, result.StackTop);
  ASSERT_EQ(2u, result.X87.size());
  EXPECT_EQ(150.0L, result.X87[0]);
  EXPECT_EQ(2.5L, result.X87[1]);
}

TEST_F(EnchanterCaps, WholeRoutinesKeepTheGameConvention) {
  // Well above the base of 150, so the formula cap does not act and the level of 100 can come only
  // from the enchanter settings.
  FormulaCap(modelgame::EnchantingId) = 500.0f;
  drav::iMaxEnchantingLevelForMagnitude = 100;
  drav::iMaxEnchantingLevelForCharges = 100;
  Install(1);
  SetStat(Player(), modelgame::EnchantingId, 150.0f);
  for (const std::uint32_t routine : {layout_.EnchantMagnitudeRoutine, layout_.EnchantChargesRoutine}) {
    SCOPED_TRACE(routine == layout_.EnchantMagnitudeRoutine ? "magnitude" : "charges");
    modelgame::ProbeCall call;
    call.Target = routine;
    call.In = hookstest::MarkedRegisters();
    call.Stack = {AddressOf(&item_)};
    const modelgame::ProbeResult result = modelgame::RunProbe(call);
    hookstest::ExpectCalleeSaved(call.In, result.Out);
    EXPECT_EQ(0, result.EspDelta);
    // Magnitude returns its result on the x87 stack and charges returns none there, so a stub that
    // left its level behind would show as one value too many.
    EXPECT_EQ(routine == layout_.EnchantMagnitudeRoutine ? 1u : 0u, result.X87.size());  // the total cost
    EXPECT_EQ(100.0f, Game.LastEnchantLevel);
  }
}

// ---------------------------------------------------------------------------------------------
// Through the real DLL: the settings file's caps reach the getter and the enchanting routines

TEST(CapsPlugin, FormulaAndEnchanterCapsFromTheSettingsFile) {
  // Sets both switches and all caps through the text alone, so the values checked below have to
  // travel from the settings into the installed hooks.
  hookstest::PluginGame game(Version,
                             "bUseSkillFormulaCaps=1\nbUseEnchanterCaps=1\n"
                             "[SkillFormulaCaps]\niOneHanded=100\niEnchanting=50\n"
                             "[EnchanterCaps]\niMaxEnchantingLevelForMagnitude=40\n"
                             "iMaxEnchantingLevelForCharges=199\n");
  game.Start();
  Game.Player.Stats.Base[OneHandedId] = 150.0f;
  EXPECT_EQ(100.0f, modelgame::CallStatGetter(game.layout, &Game.Player.Stats, OneHandedId));
  Game.Player.Stats.Base[modelgame::EnchantingId] = 80.0f;
  modelgame::EnchantItem item = OneEffectItem();
  modelgame::CallEnchantMagnitude(game.layout, &item);
  // Enchanting 80 is capped to 50 by the getter and then to 40 by the magnitude setting. For
  // charges the setting of 199 lies above 50, so 50 remains.
  EXPECT_EQ(40.0f, Game.LastEnchantLevel);
  modelgame::CallEnchantCharges(game.layout, &item);
  EXPECT_EQ(50.0f, Game.LastEnchantLevel);
}

TEST(CapsPlugin, EnchanterCapsAloneStartFromTheGamesEnchanting) {
  // [SkillFormulaCaps] is not read: FormulaCapArray stays 0.0 and does not cap Enchanting.
  hookstest::PluginGame game(Version,
                             "bUseEnchanterCaps=1\n[SkillFormulaCaps]\niEnchanting=20\n"
                             "[EnchanterCaps]\niMaxEnchantingLevelForMagnitude=199\n"
                             "iMaxEnchantingLevelForCharges=60\n");
  game.Start();
  Game.Player.Stats.Base[modelgame::EnchantingId] = 80.0f;
  modelgame::EnchantItem item = OneEffectItem();
  modelgame::CallEnchantMagnitude(game.layout, &item);
  // The result of 80 rules out both mistakes: 20 would mean that the section was read despite its
  // switch, and 0 that the unused array was applied as a cap.
  EXPECT_EQ(80.0f, Game.LastEnchantLevel);
  modelgame::CallEnchantCharges(game.layout, &item);
  EXPECT_EQ(60.0f, Game.LastEnchantLevel);
  // The getter itself is not hooked.
  Game.Player.Stats.Base[OneHandedId] = 150.0f;
  EXPECT_EQ(150.0f, modelgame::CallStatGetter(game.layout, &Game.Player.Stats, OneHandedId));
}

}  // namespace
