// The register probe reports what the called code left: registers, stack, flags and x87 stack.
#include <gtest/gtest.h>
#include <xbyak.h>

#include "modelgame/game_data.h"
#include "modelgame/register_probe.h"
#include "tests/modelgame/layouts.h"

namespace {

using namespace Xbyak::util;

// Runs small generated routines and two of the model's own through RunProbe and compares what they
// leave with what went in. A ProbeCall carries the target, the registers, the stack words and the
// x87 values, and the ProbeResult gives the state after the return. The markers differ in every
// register, so a value that is lost or lands in the wrong register shows. ESP has no marker: the
// stack is judged by its change and its top word.
modelgame::ProbeRegisters Markers() {
  modelgame::ProbeRegisters r;
  r.Eax = 0xA0A0A0A0;
  r.Ecx = 0xC1C1C1C1;
  r.Edx = 0xD2D2D2D2;
  r.Ebx = 0xB3B3B3B3;
  r.Ebp = 0xE4E4E4E4;
  r.Esi = 0x5E5E5E5E;
  r.Edi = 0xD1D1D1D1;
  return r;
}

TEST(RegisterProbe, ReportsEveryRegisterTheCodeLeaves) {
  struct Code : Xbyak::CodeGenerator {
    // Each register is changed in its own way, so that no two can be confused. STC comes last
    // because NEG and ADD also write the carry flag, while RET leaves the flags alone.
    Code() {
      inc(eax);
      dec(ecx);
      not_(edx);
      neg(ebx);
      add(ebp, 1);
      add(esi, 2);
      add(edi, 3);
      stc();
      ret();
    }
  } code;
  modelgame::ProbeCall call;
  call.Target = modeltest::ToAddress(code.getCode());
  call.In = Markers();
  const modelgame::ProbeResult r = modelgame::RunProbe(call);
  EXPECT_EQ(r.Out.Eax, 0xA0A0A0A1u);
  EXPECT_EQ(r.Out.Ecx, 0xC1C1C1C0u);
  EXPECT_EQ(r.Out.Edx, 0x2D2D2D2Du);
  EXPECT_EQ(r.Out.Ebx, 0x4C4C4C4Du);
  EXPECT_EQ(r.Out.Ebp, 0xE4E4E4E5u);
  EXPECT_EQ(r.Out.Esi, 0x5E5E5E60u);
  EXPECT_EQ(r.Out.Edi, 0xD1D1D1D4u);
  EXPECT_EQ(r.Flags & 1, 1u);  // CF
  EXPECT_EQ(r.EspDelta, 0);
  EXPECT_TRUE(r.X87.empty());
}

TEST(RegisterProbe, ReportsTheStackWordsRemovedOrLeft) {
  struct LeavesEbx : Xbyak::CodeGenerator {  // leaves EBX under its return, as a replaced PUSH would
    // The return address is lifted, EBX slipped in below it and the address put back. After the
    // RET the marker is the top word and ESP is 4 lower than before, hence a delta of -4.
    LeavesEbx() {
      pop(eax);
      push(ebx);
      push(eax);
      ret();
    }
  } leaves;
  modelgame::ProbeCall call;
  call.Target = modeltest::ToAddress(leaves.getCode());
  call.In = Markers();
  modelgame::ProbeResult r = modelgame::RunProbe(call);
  EXPECT_EQ(r.EspDelta, -4);
  EXPECT_EQ(r.StackTop, 0xB3B3B3B3u);

  // StatOwner operation 3 (thiscall, one argument): removes 4 bytes, leaves one x87 value.
  const modelgame::ModelLayout model = modelgame::LayOut(0x09200000);
  modelgame::Game.Player.Stats.Base[modelgame::StaminaId] = 42.0f;
  call.Target = model.StatOwnerOps[modelgame::BaseValueOp];
  call.In.Ecx = modeltest::ToAddress(&modelgame::Game.Player.Stats);
  // Only the first word is the argument. The second lies beneath it and must be on top once the
  // callee has removed its 4 bytes.
  call.Stack = {modelgame::StaminaId, 0x12345678};
  r = modelgame::RunProbe(call);
  EXPECT_EQ(r.EspDelta, 4);
  EXPECT_EQ(r.StackTop, 0x12345678u);
  ASSERT_EQ(r.X87.size(), 1u);
  EXPECT_EQ(r.X87[0], 42.0L);
  // These four registers belong to the caller under thiscall and must survive; EAX, ECX and EDX
  // may change.
  EXPECT_EQ(r.Out.Ebx, call.In.Ebx);
  EXPECT_EQ(r.Out.Esi, call.In.Esi);
  EXPECT_EQ(r.Out.Edi, call.In.Edi);
  EXPECT_EQ(r.Out.Ebp, call.In.Ebp);
}

TEST(RegisterProbe, LoadsAndReportsTheX87Stack) {
  const modelgame::ModelLayout model = modelgame::LayOut(0x09200000);
  float level = 16.0f;
  std::uint32_t bits;
  // The probe's stack takes 32-bit words, so the float is passed as its bit pattern.
  std::memcpy(&bits, &level, 4);
  modelgame::ProbeCall call;
  call.Target = model.PcXpFn;  // cdecl: the caller removes the argument
  call.Stack = {bits};
  // The first value is the top of the x87 stack. The routine's result is pushed above it, so both
  // values move down by one.
  call.X87 = {1.5, -2.25};
  const modelgame::ProbeResult r = modelgame::RunProbe(call);
  EXPECT_EQ(r.EspDelta, 0);
  EXPECT_EQ(r.StackTop, bits);
  ASSERT_EQ(r.X87.size(), 3u);
  EXPECT_EQ(r.X87[0], 8.0L);
  EXPECT_EQ(r.X87[1], 1.5L);
  EXPECT_EQ(r.X87[2], -2.25L);
  // TOP is bits 11 to 13 of the status word. It is 0 for an empty stack and counts down modulo 8,
  // so three values give 5.
  EXPECT_EQ((r.FpuStatus >> 11) & 7, 5);  // TOP after three pushes
}

}  // namespace
