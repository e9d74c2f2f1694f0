// Pages of readable memory followed by one page that faults, for compares at the edge of
// readable memory.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace sitestest {

inline constexpr std::size_t PageSize = 4096;

class GuardedMemory {
 public:
  // readablePages read-write pages, then one page of trailingProtect (PAGE_NOACCESS by default).
  explicit GuardedMemory(std::size_t readablePages, DWORD trailingProtect = PAGE_NOACCESS)
      : pages_(readablePages) {
    base_ = static_cast<std::uint8_t*>(
        VirtualAlloc(nullptr, (pages_ + 1) * PageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    Protect(pages_, trailingProtect);
  }
  ~GuardedMemory() { VirtualFree(base_, 0, MEM_RELEASE); }
  GuardedMemory(const GuardedMemory&) = delete;
  GuardedMemory& operator=(const GuardedMemory&) = delete;

  std::uint8_t* Begin() const { return base_; }
  // The first byte of the trailing page.
  std::uint8_t* End() const { return base_ + pages_ * PageSize; }
  std::size_t Size() const { return pages_ * PageSize; }
  std::uint32_t Address(std::size_t offset) const { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(base_ + offset)); }

  void Protect(std::size_t page, DWORD protect) const {
    DWORD old = 0;
    VirtualProtect(base_ + page * PageSize, PageSize, protect, &old);
  }
  DWORD Protection(std::size_t page) const {
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(base_ + page * PageSize, &info, sizeof info);
    return info.Protect;
  }

 private:
  std::size_t pages_;
  std::uint8_t* base_;
};

}  // namespace sitestest
