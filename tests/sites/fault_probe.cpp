// Probe reads: one load instruction each, whose access violation a vectored handler turns into a
// failed result by resuming after the load.
#include "tests/sites/fault_probe.h"

#include <windows.h>

extern "C" {
// cdecl (address): EDX:EAX = 1:value, or 0:0 after a fault.
std::uint64_t DravProbeLoad32(std::uint32_t address);
// Same contract as the word probe, with the byte zero-extended into EAX.
std::uint64_t DravProbeLoad8(std::uint32_t address);
// Labels inside the assembly below, declared as arrays so that their names give the addresses of
// the instructions.
extern const char DravProbeLoad32Read[], DravProbeLoad32Resume[];
extern const char DravProbeLoad8Read[], DravProbeLoad8Resume[];
}

// Written in assembly so that the address of the faulting instruction is known exactly. EDX is set
// before the load, so after a good read it is already 1 and nothing has to run between load and
// return.
asm(R"(
    .text
    .globl _DravProbeLoad32, _DravProbeLoad32Read, _DravProbeLoad32Resume
_DravProbeLoad32:
    movl 4(%esp), %ecx          # 8B 4C 24 04      ecx = address
    movl $1, %edx               # BA 01 00 00 00   edx = 1: read
_DravProbeLoad32Read:
    movl (%ecx), %eax           # 8B 01            the load that may fault
_DravProbeLoad32Resume:
    ret                         # C3

    .globl _DravProbeLoad8, _DravProbeLoad8Read, _DravProbeLoad8Resume
_DravProbeLoad8:
    movl 4(%esp), %ecx          # 8B 4C 24 04
    movl $1, %edx               # BA 01 00 00 00
_DravProbeLoad8Read:
    movzbl (%ecx), %eax         # 0F B6 01
_DravProbeLoad8Resume:
    ret                         # C3
)");

namespace sitestest {

namespace {

// Handles a fault only when EIP is one of the two probe loads. Any other exception is passed on,
// so real crashes in the tests stay visible.
LONG CALLBACK ResumeAfterProbe(EXCEPTION_POINTERS* info) {
  if (info->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION) return EXCEPTION_CONTINUE_SEARCH;
  CONTEXT& context = *info->ContextRecord;
  const DWORD resume = context.Eip == reinterpret_cast<DWORD>(DravProbeLoad32Read)  ? reinterpret_cast<DWORD>(DravProbeLoad32Resume)
                       : context.Eip == reinterpret_cast<DWORD>(DravProbeLoad8Read) ? reinterpret_cast<DWORD>(DravProbeLoad8Resume)
                                                                                   : 0;
  if (resume == 0) return EXCEPTION_CONTINUE_SEARCH;
  // Execution goes on at the ret with the stack untouched. EDX must be cleared because the probe
  // had set it to 1 before the fault.
  context.Eip = resume;
  context.Eax = 0;
  context.Edx = 0;
  return EXCEPTION_CONTINUE_EXECUTION;
}

void InstallHandlerOnce() {
  // The static local registers the handler on the first call only; the argument 1 puts it ahead of
  // the handlers already registered.
  static const PVOID handler = AddVectoredExceptionHandler(1, ResumeAfterProbe);
  (void)handler;
}

template <typename T>
std::optional<T> Probe(std::uint64_t (*load)(std::uint32_t), std::uint64_t address) {
  // Must come before the address is cut to 32 bits. A word at 0xFFFFFFFC just fits, one at
  // 0xFFFFFFFD does not.
  if (address + sizeof(T) > (std::uint64_t{1} << 32)) return std::nullopt;  // beyond the address space
  InstallHandlerOnce();
  const std::uint64_t result = load(static_cast<std::uint32_t>(address));
  // The upper half is the flag, so a zero that was really read differs from a fault.
  if ((result >> 32) == 0) return std::nullopt;
  return static_cast<T>(result);
}

}  // namespace

std::optional<std::uint32_t> ProbeWord(std::uint64_t address) { return Probe<std::uint32_t>(DravProbeLoad32, address); }
std::optional<std::uint8_t> ProbeByte(std::uint64_t address) { return Probe<std::uint8_t>(DravProbeLoad8, address); }

}  // namespace sitestest
