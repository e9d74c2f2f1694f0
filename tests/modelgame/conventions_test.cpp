// Every routine of the model keeps the game's conventions: EBX, ESI, EDI and EBP preserved, the
// stack words a member routine owns removed by it, a plain routine's left to the caller, and the
// x87 stack holding exactly the float result, if any.
#include <gtest/gtest.h>

#include <bit>

#include "modelgame/game_data.h"
#include "modelgame/register_probe.h"
#include "tests/modelgame/layouts.h"

namespace {

using modelgame::Game;

// Calls each listed routine of the model through a register probe and compares the registers, the
// stack pointer and the x87 stack afterwards with what the routine's convention demands. The table
// gives the target, ECX, the stack words and the expected changes; one loop then runs every row
// the same way. The whole table is built and run twice, once for each form of the perk code, since
// the addresses come from the layout made for that form.
struct Case {
  const char* Name;
  std::uint32_t Target;
  std::uint32_t Ecx;
  std::vector<std::uint32_t> Stack;
  std::int32_t EspDelta;  // 4 * the words the routine removes
  std::size_t X87Results;
};

// Stack words are raw 32-bit values, so a float goes in as its bit pattern: 500.0f becomes
// 0x43FA0000, where a plain conversion would pass the integer 500.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(Conventions, EveryRoutineKeepsTheGamesConvention) {
  static modelgame::EnchantItem item{};
  static modelgame::LevelUpChoice choice{};
  static float outputs[4];
  for (const modelgame::PerkForm perk : {modelgame::PerkForm::Newer, modelgame::PerkForm::Older}) {
    const modelgame::ModelLayout m = modelgame::LayOutAt(modelgame::ScanLayoutSites(), perk);
    // Filled in anew for each form, so that nothing a routine wrote in the first round can carry
    // over to the second.
    item = {};
    item.EffectCount = 1;
    item.Effects[0] = {10.0f, 0.0f, 1.0f, 0.0f};
    item.BaseCharges = 10.0f;
    item.SoulSize = 2;
    choice = {};
    choice.StatId = modelgame::StaminaId;
    const std::uint32_t skills = modeltest::ToAddress(&Game.PlayerSkills);
    const std::uint32_t player = modeltest::ToAddress(&Game.Player);
    const std::uint32_t owner = modeltest::ToAddress(&Game.Player.Stats);
    // An integer address, so out + 4 in the table is four bytes on, the second float of the array.
    const std::uint32_t out = modeltest::ToAddress(outputs);
    // The award routine is passed six words and removes them, 6 * 4 = 24. SkillParamsFn is passed
    // five and leaves them to its caller, so its row has 0.
    std::vector<Case> cases = {
        {"award", m.Sites.AwardSkillXp, skills, {6, Bits(500.0f), 0, 0, 1, 0}, 24, 0},
        {"forwarder", m.Sites.XpForwarder, skills, {7, Bits(500.0f), 0, 0}, 16, 0},
        {"raise", m.Sites.RaiseSkillLevels, player, {8, 2}, 8, 0},
        {"getter", m.Sites.StatGetter, owner, {24}, 4, 1},
        {"clamp", m.Sites.FormulaClamp, owner, {6}, 4, 1},
        {"actor level", m.Sites.ActorLevel, player, {}, 0, 0},
        {"Sneak test", m.SneakTestRoutine, 0, {player}, 0, 0},
        {"perk award", m.PerkAwardRoutine, 0, {1}, 0, 0},
        {"level-up gains", m.Sites.LevelUpGains, modeltest::ToAddress(&choice), {}, 0, 0},
        {"magnitude", m.EnchantMagnitudeRoutine, 0, {modeltest::ToAddress(&item)}, 0, 1},
        {"charges", m.EnchantChargesRoutine, 0, {modeltest::ToAddress(&item)}, 0, 0},
        {"SkillParamsFn", m.SkillParamsFn, 0, {6, out, out + 4, out + 8, out + 12}, 0, 0},
        {"SkillThresholdFn", m.SkillThresholdFn, 0, {Bits(20.0f), Bits(10.0f), 0}, 0, 1},
        {"PcXpFn", m.PcXpFn, 0, {Bits(20.0f)}, 0, 1},
        {"operation 0", m.StatOwnerOps[0], owner, {24, Bits(100.0f)}, 8, 0},
        {"operation 1", m.StatOwnerOps[1], owner, {24}, 4, 1},
        {"operation 2", m.StatOwnerOps[2], owner, {24, Bits(1.0f)}, 8, 0},
        {"operation 3", m.StatOwnerOps[3], owner, {24}, 4, 1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (perk == modelgame::PerkForm::Older ? ", older form" : ""));
      modelgame::ProbeCall call;
      call.Target = c.Target;
      // The markers differ from one another, so two registers swapped by a routine show up as well
      // as one overwritten. EAX, ECX and EDX are not compared afterwards: a routine may change
      // them.
      call.In = {0xA1A1A1A1, c.Ecx, 0xD3D3D3D3, 0xB4B4B4B4, 0xE5E5E5E5, 0x56565656, 0x07070707};
      call.Stack = c.Stack;
      call.X87 = {3.25};  // a value of the caller's below: left as it was
      const modelgame::ProbeResult r = modelgame::RunProbe(call);
      EXPECT_EQ(r.Out.Ebx, call.In.Ebx);
      EXPECT_EQ(r.Out.Esi, call.In.Esi);
      EXPECT_EQ(r.Out.Edi, call.In.Edi);
      EXPECT_EQ(r.Out.Ebp, call.In.Ebp);
      EXPECT_EQ(r.EspDelta, c.EspDelta);
      // The caller's own value plus the result, if any: 2 entries for the getter, 1 for the award.
      // ASSERT also keeps back() below from running on an empty list.
      ASSERT_EQ(r.X87.size(), c.X87Results + 1);
      EXPECT_EQ(r.X87.back(), 3.25L);
    }
  }
}

}  // namespace
