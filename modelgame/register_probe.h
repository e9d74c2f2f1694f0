// A register probe: calls code with chosen registers, stack words and x87 values, and records
// every general register, the stack pointer's change, the flags, the x87 stack and XMM0 to XMM7
// afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace modelgame {

struct ProbeRegisters {
  std::uint32_t Eax = 0;
  std::uint32_t Ecx = 0;
  std::uint32_t Edx = 0;
  std::uint32_t Ebx = 0;
  std::uint32_t Ebp = 0;
  std::uint32_t Esi = 0;
  std::uint32_t Edi = 0;
};

using XmmRegisters = std::array<std::array<std::uint32_t, 4>, 8>;  // XMM0 to XMM7, low dword first

struct ProbeCall {
  std::uint32_t Target = 0;          // the address the probe CALLs
  ProbeRegisters In;                 // loaded just before the CALL
  std::vector<std::uint32_t> Stack;  // pushed before the CALL, Stack[0] at the lowest address
  std::vector<double> X87;           // loaded before the CALL, X87[0] on top (ST0)
  XmmRegisters Xmm{};                // loaded just before the CALL
};

struct ProbeResult {
  ProbeRegisters Out;          // as the code left them at its return
  std::int32_t EspDelta = 0;   // ESP after the return minus ESP at the CALL (after the pushes):
                               // 4 * n for code that removed n stack words, -4 for one that left one
  std::uint32_t StackTop = 0;  // the word at ESP after the return
  std::uint32_t Flags = 0;     // EFLAGS after the return
  std::uint16_t FpuStatus = 0;
  std::uint16_t FpuControl = 0;
  std::vector<long double> X87;  // the x87 stack after the return, ST0 first
  XmmRegisters Xmm{};            // as the code left them at its return
};

// Runs one probe. At most 16 stack words and 8 x87 values; not reentrant.
ProbeResult RunProbe(const ProbeCall& call);

}  // namespace modelgame
