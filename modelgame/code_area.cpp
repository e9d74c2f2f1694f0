// Preparing the reserved code area: coverage check, page protection, INT3 fill.
#include "modelgame/code_area.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Declared as arrays so that the bare name is the address of the marker; their contents are never
// looked at as values here.
extern "C" unsigned char DravGameCodeAreaBegin[];
extern "C" unsigned char DravGameCodeAreaEnd[];

namespace modelgame {

std::uint32_t CodeAreaBegin() { return reinterpret_cast<std::uintptr_t>(DravGameCodeAreaBegin); }
std::uint32_t CodeAreaEnd() { return reinterpret_cast<std::uintptr_t>(DravGameCodeAreaEnd); }

void ClearCodeArea() {
  // Kept across calls: the protection is changed once per process, while the check and the fill
  // run every time.
  static bool writable = false;
  const std::uint32_t begin = CodeAreaBegin();
  const std::uint32_t end = CodeAreaEnd();
  // Layouts use fixed addresses, so a smaller or shifted area would have routines written over
  // unrelated memory.
  if (begin > RequiredAreaBegin || end < RequiredAreaEnd) {
    std::fprintf(stderr,
                 "modelgame: the reserved code area 0x%08X-0x%08X does not cover 0x%08X-0x%08X; "
                 "link modelgame/reserved_area.cpp first, at image base 0x00400000 without ASLR\n",
                 static_cast<unsigned>(begin), static_cast<unsigned>(end),
                 static_cast<unsigned>(RequiredAreaBegin), static_cast<unsigned>(RequiredAreaEnd));
    std::abort();
  }
  if (!writable) {
    DWORD previous = 0;
    if (!VirtualProtect(DravGameCodeAreaBegin, end - begin, PAGE_EXECUTE_READWRITE, &previous)) {
      std::fprintf(stderr, "modelgame: VirtualProtect of the code area failed (%lu)\n", GetLastError());
      std::abort();
    }
    writable = true;
  }
  // Wipes every routine written before, so it must precede the writing of a layout. INT3 is a
  // single byte, hence a stray jump to any unwritten address traps at once.
  std::memset(DravGameCodeAreaBegin, 0xCC, end - begin);
}

}  // namespace modelgame
