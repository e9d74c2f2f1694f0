// What the constant data of writes 9 and 10 does in the game's code, run on the model: the
// formula clamp's raised limit and the Sneak test's replaced status test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "modelgame/register_probe.h"
#include "patching/patch_writer.h"
#include "tests/patching/install_case.h"

namespace patchingtest {
namespace {

using modelgame::Game;

modelgame::ProbeRegisters Marked() {
  modelgame::ProbeRegisters in;
  in.Eax = 0xA1A1A1A1;
  in.Edx = 0xD3D3D3D3;
  in.Ebx = 0xB4B4B4B4;
  in.Ebp = 0xE5E5E5E5;
  in.Esi = 0x56565656;
  in.Edi = 0x07070707;
  return in;
}

void ExpectCalleeSaved(const modelgame::ProbeRegisters& in, const modelgame::ProbeRegisters& out) {
  EXPECT_EQ(out.Ebx, in.Ebx);
  EXPECT_EQ(out.Ebp, in.Ebp);
  EXPECT_EQ(out.Esi, in.Esi);
  EXPECT_EQ(out.Edi, in.Edi);
}

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

class ModelRun : public ::testing::Test {
 protected:
  void SetUp() override {
    layout = LayOutCase({"table", 0x09200000, false, modelgame::PerkForm::Newer});
  }
  modelgame::ModelLayout layout;
};

// The clamp (a StatOwner member, (StatId), ret 4 -> float) with the game's limit 100.0, and with
// write 9 pointing its FLD at FormulaLimitValue: values up to 10000 pass.
TEST_F(ModelRun, FormulaClampWithTheLimitOfWrite9) {
  struct Case {
    float value;
    float unpatched;
    float patched;
  } cases[] = {{50.0f, 50.0f, 50.0f},     {-3.0f, 0.0f, 0.0f},          {100.0f, 100.0f, 100.0f},
               {150.0f, 100.0f, 150.0f},  {9999.5f, 100.0f, 9999.5f},   {10000.0f, 100.0f, 100.0f},
               {25000.0f, 100.0f, 100.0f}};
  const auto clamp = [&](float value) {
    constexpr std::uint32_t Smithing = 10;
    Game.Player.Stats.Base[Smithing] = value;
    Game.Player.Stats.Modifier[Smithing] = 0.0f;
    modelgame::ProbeCall call;
    call.Target = layout.Sites.FormulaClamp;
    call.In = Marked();
    call.In.Ecx = Addr(&Game.Player.Stats);
    call.Stack = {Smithing};
    const modelgame::ProbeResult result = modelgame::RunProbe(call);
    EXPECT_EQ(result.EspDelta, 4) << "removes its argument";
    ExpectCalleeSaved(call.In, result.Out);
    EXPECT_EQ(result.X87.size(), 1u);
    return result.X87.empty() ? NaN : static_cast<float>(result.X87[0]);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(clamp(c.value), c.unpatched);
  }
  const std::uint32_t limitAddress = Addr(&drav::FormulaLimitValue);
  ASSERT_TRUE(drav::WriteGameBytes(layout.Sites.FormulaClamp + 0x29, &limitAddress, 4));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(clamp(c.value), c.patched);
  }
}

// The Sneak test (cdecl (actor) -> EAX 1 when it goes on past the test at +0x40): the game's bytes
// go on only when the value equals K; with write 10's bytes, when it is at or above K.
TEST_F(ModelRun, SneakTestWithTheBytesOfWrite10) {
  struct Case {
    float value;
    float k;
    std::uint32_t unpatched;
    std::uint32_t patched;
  } cases[] = {
      {50.0f, 100.0f, 0, 0},     {99.99f, 100.0f, 0, 0},   {100.0f, 100.0f, 1, 1}, {100.01f, 100.0f, 0, 1},
      {150.0f, 100.0f, 0, 1},    {10000.0f, 100.0f, 0, 1}, {75.0f, 50.0f, 0, 1},   {25.0f, 50.0f, 0, 0},
      {NaN, 100.0f, 0, 1},  // unordered goes on, as documented with the bytes
  };
  const auto sneakTest = [&](float value, float k) {
    Game.Player.Stats.Base[modelgame::SneakId] = value;
    Game.SneakMasteryValue = k;
    const std::uint32_t countBefore = Game.SneakMasteryCount;
    modelgame::ProbeCall call;
    call.Target = layout.SneakTestRoutine;
    call.In = Marked();
    call.Stack = {Addr(&Game.Player)};
    const modelgame::ProbeResult result = modelgame::RunProbe(call);
    EXPECT_EQ(result.EspDelta, 0) << "cdecl";
    ExpectCalleeSaved(call.In, result.Out);
    EXPECT_TRUE(result.X87.empty()) << "FUCOMPP popped both, nothing else left";
    EXPECT_EQ(Game.SneakMasteryCount - countBefore, result.Out.Eax);
    return result.Out.Eax;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " against K " << c.k);
    EXPECT_EQ(sneakTest(c.value, c.k), c.unpatched);
  }
  ASSERT_TRUE(drav::WriteGameBytes(layout.Sites.SkillMaxTest + 0x40, drav::SkillMaxTestBytes, 6));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " against K " << c.k << ", patched");
    EXPECT_EQ(sneakTest(c.value, c.k), c.patched);
  }
}

}  // namespace
}  // namespace patchingtest
