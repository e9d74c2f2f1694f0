// The register probe: one generated thunk working on one static block.
#include "modelgame/register_probe.h"

#include <xbyak.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace modelgame {

namespace {

using namespace Xbyak::util;

constexpr std::size_t MaxStackWords = 16;
constexpr std::size_t MaxX87Values = 8;

// Shared by the thunk and RunProbe; the thunk addresses it absolutely.
struct ProbeBlock {
  std::uint32_t Target;
  std::uint32_t In[8];  // EAX ECX EDX EBX (ESP unused) EBP ESI EDI: the order POPAD loads
  std::uint32_t StackCount;
  std::uint32_t Stack[MaxStackWords];
  std::uint32_t X87Count;
  double X87[MaxX87Values];
  std::uint32_t Out[8];  // EAX ECX EDX EBX ESP EBP ESI EDI
  std::uint32_t EspAtCall;
  std::uint32_t StackTop;
  std::uint32_t Flags;
  std::uint32_t CallerEsp;
  std::uint16_t CallerControl;
  std::uint8_t FpuImage[108];  // FNSAVE image in 32-bit protected-mode form
  std::uint32_t XmmIn[8][4];
  std::uint32_t XmmOut[8][4];
};

enum { Eax, Ecx, Edx, Ebx, Esp, Ebp, Esi, Edi };

ProbeBlock& Block() {
  static ProbeBlock block;
  return block;
}

class ProbeThunk : public Xbyak::CodeGenerator {
 public:
  ProbeThunk() : Xbyak::CodeGenerator(1024) {
    ProbeBlock& block = Block();
    const auto at = [](const void* field) { return field; };
    Xbyak::Label noX87, x87Loop, noStack, stackLoop;
    push(ebp);  // 55
    push(ebx);  // 53
    push(esi);  // 56
    push(edi);  // 57
    mov(dword[at(&block.CallerEsp)], esp);  // 89 25 disp32
    fnstcw(word[at(&block.CallerControl)]);  // D9 3D disp32
    mov(ecx, dword[at(&block.X87Count)]);  // 8B 0D disp32
    test(ecx, ecx);  // 85 C9
    jz(noX87, T_SHORT);  // 74 rel8
    L(x87Loop);  // the last value first, so that X87[0] ends on top
    fld(qword[ecx * 8 + reinterpret_cast<std::uintptr_t>(&block.X87[0]) - 8]);  // DD 04 CD disp32
    dec(ecx);  // 49
    jnz(x87Loop, T_SHORT);  // 75 rel8
    L(noX87);
    mov(ecx, dword[at(&block.StackCount)]);  // 8B 0D disp32
    test(ecx, ecx);  // 85 C9
    jz(noStack, T_SHORT);  // 74 rel8
    L(stackLoop);  // the last word first, so that Stack[0] ends lowest
    push(dword[ecx * 4 + reinterpret_cast<std::uintptr_t>(&block.Stack[0]) - 4]);  // FF 34 8D disp32
    dec(ecx);  // 49
    jnz(stackLoop, T_SHORT);  // 75 rel8
    L(noStack);
    mov(dword[at(&block.EspAtCall)], esp);  // 89 25 disp32
    for (int i = 0; i < 8; ++i) movdqu(Xbyak::Xmm(i), ptr[at(&block.XmmIn[i][0])]);  // F3 0F 6F /r disp32
    // A POPAD frame: EAX pushed first, EDI last; POPAD skips the ESP word.
    push(dword[at(&block.In[Eax])]);  // FF 35 disp32
    push(dword[at(&block.In[Ecx])]);  // FF 35 disp32
    push(dword[at(&block.In[Edx])]);  // FF 35 disp32
    push(dword[at(&block.In[Ebx])]);  // FF 35 disp32
    push(0);  // 6A 00
    push(dword[at(&block.In[Ebp])]);  // FF 35 disp32
    push(dword[at(&block.In[Esi])]);  // FF 35 disp32
    push(dword[at(&block.In[Edi])]);  // FF 35 disp32
    popad();  // 61
    call(dword[at(&block.Target)]);  // FF 15 disp32
    mov(dword[at(&block.Out[Esp])], esp);  // 89 25 disp32
    mov(dword[at(&block.Out[Eax])], eax);  // A3 disp32
    pushfd();  // 9C
    pop(dword[at(&block.Flags)]);  // 8F 05 disp32
    mov(dword[at(&block.Out[Ecx])], ecx);  // 89 0D disp32
    mov(dword[at(&block.Out[Edx])], edx);  // 89 15 disp32
    mov(dword[at(&block.Out[Ebx])], ebx);  // 89 1D disp32
    mov(dword[at(&block.Out[Ebp])], ebp);  // 89 2D disp32
    mov(dword[at(&block.Out[Esi])], esi);  // 89 35 disp32
    mov(dword[at(&block.Out[Edi])], edi);  // 89 3D disp32
    for (int i = 0; i < 8; ++i) movdqu(ptr[at(&block.XmmOut[i][0])], Xbyak::Xmm(i));  // F3 0F 7F /r disp32
    mov(eax, dword[at(&block.Out[Esp])]);  // A1 disp32
    mov(eax, dword[eax]);  // 8B 00
    mov(dword[at(&block.StackTop)], eax);  // A3 disp32
    fnsave(ptr[at(&block.FpuImage[0])]);  // DD 35 disp32: also empties the x87 stack
    fldcw(word[at(&block.CallerControl)]);  // D9 2D disp32
    mov(esp, dword[at(&block.CallerEsp)]);  // 8B 25 disp32
    pop(edi);  // 5F
    pop(esi);  // 5E
    pop(ebx);  // 5B
    pop(ebp);  // 5D
    ret();  // C3
  }
};

}  // namespace

ProbeResult RunProbe(const ProbeCall& call) {
  if (call.Stack.size() > MaxStackWords || call.X87.size() > MaxX87Values)
    throw std::invalid_argument("modelgame: too many probe inputs");
  static ProbeThunk thunk;
  ProbeBlock& block = Block();
  block = ProbeBlock{};
  block.Target = call.Target;
  block.In[Eax] = call.In.Eax;
  block.In[Ecx] = call.In.Ecx;
  block.In[Edx] = call.In.Edx;
  block.In[Ebx] = call.In.Ebx;
  block.In[Ebp] = call.In.Ebp;
  block.In[Esi] = call.In.Esi;
  block.In[Edi] = call.In.Edi;
  block.StackCount = static_cast<std::uint32_t>(call.Stack.size());
  std::copy(call.Stack.begin(), call.Stack.end(), block.Stack);
  block.X87Count = static_cast<std::uint32_t>(call.X87.size());
  std::copy(call.X87.begin(), call.X87.end(), block.X87);
  std::memcpy(block.XmmIn, call.Xmm.data(), sizeof block.XmmIn);

  thunk.getCode<void (*)()>()();

  ProbeResult result;
  result.Out.Eax = block.Out[Eax];
  result.Out.Ecx = block.Out[Ecx];
  result.Out.Edx = block.Out[Edx];
  result.Out.Ebx = block.Out[Ebx];
  result.Out.Ebp = block.Out[Ebp];
  result.Out.Esi = block.Out[Esi];
  result.Out.Edi = block.Out[Edi];
  result.EspDelta = static_cast<std::int32_t>(block.Out[Esp] - block.EspAtCall);
  result.StackTop = block.StackTop;
  result.Flags = block.Flags;
  std::memcpy(result.Xmm.data(), block.XmmOut, sizeof block.XmmOut);
  std::memcpy(&result.FpuControl, &block.FpuImage[0], 2);
  std::memcpy(&result.FpuStatus, &block.FpuImage[4], 2);
  std::uint16_t tags = 0;
  std::memcpy(&tags, &block.FpuImage[8], 2);
  const unsigned top = (result.FpuStatus >> 11) & 7;
  for (unsigned depth = 0; depth < 8; ++depth) {
    const unsigned physical = (top + depth) & 7;
    if (((tags >> (2 * physical)) & 3) == 3) break;  // empty: the stack ends here
    long double value = 0;
    std::memcpy(&value, &block.FpuImage[28 + 10 * depth], 10);
    result.X87.push_back(value);
  }
  return result;
}

}  // namespace modelgame
