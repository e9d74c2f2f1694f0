// An executable image built by hand in memory: the DOS and NT header fields that the code-section
// finder reads and a section table, for the DLL's GetModuleHandleW to report.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "tests/sites/guarded_memory.h"

namespace sitestest {

class ForgedImage {
 public:
  static constexpr std::size_t Pages = 2;  // then a page that faults
  static constexpr std::int32_t DefaultLfanew = 0x80;
  static constexpr std::uint16_t DefaultOptionalSize = 0xE0;

  ForgedImage() : memory_(Pages) { SetLayout(0, DefaultLfanew, DefaultOptionalSize); }

  // The module handle: the first byte of the DOS header, handleOffset bytes into the memory.
  HMODULE Handle() const { return reinterpret_cast<HMODULE>(memory_.Begin() + handleOffset_); }
  std::uint8_t* Bytes() const { return memory_.Begin(); }
  const GuardedMemory& Memory() const { return memory_; }

  // Where the headers lie: the DOS header at handleOffset, the NT headers lfanew bytes after it
  // (negative: before), the section table after an optional header of optionalSize bytes.
  void SetLayout(std::size_t handleOffset, std::int32_t lfanew, std::uint16_t optionalSize) {
    handleOffset_ = handleOffset;
    nt_ = handleOffset + lfanew;
    Put<std::int32_t>(handleOffset + 0x3C, lfanew);
    Put<std::uint16_t>(nt_ + 0x14, optionalSize);
    table_ = nt_ + 0x18 + optionalSize;
    SetSectionCount(0);
  }
  void SetSectionCount(std::uint16_t count) { Put<std::uint16_t>(nt_ + 6, count); }
  void SetImageBase(std::uint32_t imageBase) { Put<std::uint32_t>(nt_ + 0x34, imageBase); }
  std::size_t TableOffset() const { return table_; }

  // Writes entry index of the section table; the name's bytes as given (up to 8, the rest NUL).
  void SetSection(std::size_t index, std::string_view name, std::uint32_t virtualAddress, std::uint32_t virtualSize) {
    const std::size_t entry = table_ + 40 * index;
    std::memset(memory_.Begin() + entry, 0, 40);
    std::memcpy(memory_.Begin() + entry, name.data(), std::min<std::size_t>(name.size(), 8));
    Put<std::uint32_t>(entry + 8, virtualSize);
    Put<std::uint32_t>(entry + 12, virtualAddress);
  }

  // Entries 0 .. n - 1 and the section count n, each entry pointing start .. start + size
  // relative to imageBase.
  struct Section {
    std::string_view Name;
    std::uint32_t Start;
    std::uint32_t Size;
  };
  void SetSections(std::uint32_t imageBase, std::initializer_list<Section> sections) {
    SetImageBase(imageBase);
    std::size_t i = 0;
    for (const Section& s : sections) SetSection(i++, s.Name, s.Start - imageBase, s.Size);
    SetSectionCount(static_cast<std::uint16_t>(i));
  }

 private:
  template <typename T>
  void Put(std::size_t offset, T value) {
    std::memcpy(memory_.Begin() + offset, &value, sizeof value);
  }

  GuardedMemory memory_;
  std::size_t handleOffset_ = 0;
  std::size_t nt_ = 0;
  std::size_t table_ = 0;
};

}  // namespace sitestest
