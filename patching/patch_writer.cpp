// The patch writer: VirtualProtect to read-write-execute, then a plain copy.
#include "patching/patch_writer.h"

#include <windows.h>

#include <cstring>

#include "platform/message_box.h"
#include "settings/messages.h"

namespace drav {

namespace {
// Quoted as the users know it, spelling included.
constexpr char16_t WriteFailedText[] =
    u"SKSE Wendrell Halvorn could not modify Skyrim in memory. PLEASE CLOSE THE GAME NOW TO AVOID "
    u"POTENTIAL GAME INCONSISTANCIES OR CORRUPTION";
constexpr std::uint32_t BranchLength = 5;
// Sizes the branch array, so a nopCount above 2 would make the copy read past its end.
constexpr std::uint32_t MaxNops = 2;
}  // namespace

bool WriteGameBytes(std::uint32_t destination, const void* source, std::uint32_t count) {
  void* place = reinterpret_cast<void*>(static_cast<std::uintptr_t>(destination));
  // VirtualProtect fails when given no place to store the old protection, so the variable is
  // needed even though its value is not used.
  DWORD previous = 0;  // discarded: the protection is never restored
  // Must come before the copy: code pages are normally not writable, and memcpy would fault on
  // them. On failure no byte has been changed.
  if (!VirtualProtect(place, count, PAGE_EXECUTE_READWRITE, &previous)) {
    ShowMessageBox(WriteFailedText, TitleError, MB_ICONERROR_FLAG);
    return false;
  }
  std::memcpy(place, source, count);
  return true;
}

bool WriteGameBranch(std::uint8_t opcode, std::uint32_t site, std::uint32_t target, std::uint32_t nopCount) {
  // E8/E9 rel32 [90 [90]]: rel32 = target - (site + 5), little-endian, wrapping modulo 2^32.
  const std::uint32_t displacement = target - site - BranchLength;
  // With opcode E8, site 0x00401000 and target 0x00500000, displacement is 0x000FEFFB and the
  // bytes are E8 FB EF 0F 00.
  const std::uint8_t branch[BranchLength + MaxNops] = {
      opcode,
      static_cast<std::uint8_t>(displacement),
      static_cast<std::uint8_t>(displacement >> 8),
      static_cast<std::uint8_t>(displacement >> 16),
      static_cast<std::uint8_t>(displacement >> 24),
      OpcodeNop,
      OpcodeNop,
  };
  // Only the requested NOPs are copied: nopCount 1 writes 6 bytes, leaving the array's last NOP
  // out.
  return WriteGameBytes(site, branch, BranchLength + nopCount);
}

// The CALL pushes site + 5, so a normal return lands on the NOPs and runs through them.
bool WriteGameCall(std::uint32_t site, std::uint32_t target, std::uint32_t nopCount) {
  return WriteGameBranch(OpcodeCallRel32, site, target, nopCount);
}

// Unlike the call, this leaves no return address; the target needs its own jump to get back.
bool WriteGameJump(std::uint32_t site, std::uint32_t target, std::uint32_t nopCount) {
  return WriteGameBranch(OpcodeJmpRel32, site, target, nopCount);
}

}  // namespace drav
