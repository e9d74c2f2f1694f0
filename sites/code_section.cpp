// FindGameCodeSection: the first ".text" entry of the main executable's section table.
#include "sites/code_section.h"

#include <windows.h>

#include <cstring>

#include "sites/readable_memory.h"

namespace drav {

namespace {

// PE32 header layout, as offsets in bytes.
constexpr std::uint64_t DosLfanewOffset = 0x3C;           // DOS header: signed offset of the NT headers
constexpr std::uint64_t NtSectionCountOffset = 0x06;      // NT headers: NumberOfSections, 16 bits
constexpr std::uint64_t NtOptionalSizeOffset = 0x14;      // NT headers: SizeOfOptionalHeader, 16 bits
constexpr std::uint64_t NtImageBaseOffset = 0x34;         // NT headers: optional header's ImageBase
constexpr std::uint64_t NtSectionTableOffset = 0x18;      // NT headers: section table, after the optional header
constexpr std::uint64_t SectionEntrySize = 40;
constexpr std::uint64_t SectionVirtualSizeOffset = 8;
constexpr std::uint64_t SectionVirtualAddressOffset = 12;
constexpr std::size_t SectionNameLength = 8;
constexpr char CodeSectionName[] = ".text";

// Reads a field of the image, or fails when any of its bytes is unreadable.
template <typename T>
bool ReadField(std::uint64_t address, T& value) {
  if (!IsReadableRange(address, sizeof(T))) return false;
  std::memcpy(&value, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address)), sizeof(T));
  return true;
}

// The Name field up to its first NUL (all eight bytes without one) equals ".text".
bool IsCodeSectionName(const char (&name)[SectionNameLength]) {
  constexpr std::size_t length = sizeof(CodeSectionName) - 1;
  return std::memcmp(name, CodeSectionName, length) == 0 && name[length] == '\0';
}

}  // namespace

CodeSection FindGameCodeSection() {
  const std::uint64_t image = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
  std::int32_t lfanew;
  if (!ReadField(image + DosLfanewOffset, lfanew)) return {};
  const std::int64_t ntSigned = static_cast<std::int64_t>(image) + lfanew;
  if (ntSigned < 0) return {};
  const auto nt = static_cast<std::uint64_t>(ntSigned);
  std::uint16_t sectionCount, optionalSize;
  if (!ReadField(nt + NtSectionCountOffset, sectionCount)) return {};
  if (!ReadField(nt + NtOptionalSizeOffset, optionalSize)) return {};
  const std::uint64_t table = nt + NtSectionTableOffset + optionalSize;
  for (std::uint32_t i = 0; i < sectionCount; ++i) {
    const std::uint64_t entry = table + SectionEntrySize * i;
    char name[SectionNameLength];
    if (!ReadField(entry, name)) return {};
    if (!IsCodeSectionName(name)) continue;
    std::uint32_t imageBase, virtualSize, virtualAddress;
    if (!ReadField(nt + NtImageBaseOffset, imageBase) ||
        !ReadField(entry + SectionVirtualSizeOffset, virtualSize) ||
        !ReadField(entry + SectionVirtualAddressOffset, virtualAddress))
      return {};
    return {imageBase + virtualAddress, virtualSize};
  }
  return {};
}

}  // namespace drav
