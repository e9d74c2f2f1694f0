// Readability of the process's memory from VirtualQuery: committed pages with a readable protection.
#include "sites/readable_memory.h"

#include <windows.h>

namespace drav {

namespace {

struct Region {
  std::uint64_t End;  // one past the region's last byte; the address itself when the query failed
  bool Readable;
};

bool IsReadableProtection(DWORD protect) {
  if (protect & (PAGE_GUARD | PAGE_NOACCESS)) return false;
  constexpr DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                             PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  return (protect & readable) != 0;
}

// The region of pages of equal state that holds address.
Region QueryRegion(std::uint64_t address) {
  if (address >= AddressSpaceEnd) return {address, false};
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address)), &info,
                   sizeof info) == 0)
    return {address, false};
  const std::uint64_t end = reinterpret_cast<std::uintptr_t>(info.BaseAddress) + std::uint64_t{info.RegionSize};
  if (end <= address) return {address, false};
  return {end, info.State == MEM_COMMIT && IsReadableProtection(info.Protect)};
}

}  // namespace

std::uint64_t ReadableRunEnd(std::uint64_t address, std::uint64_t limit) {
  std::uint64_t at = address;
  while (at < limit) {
    const Region region = QueryRegion(at);
    if (!region.Readable) break;
    at = region.End;
  }
  return at < limit ? at : limit;
}

std::uint64_t NextReadableAddress(std::uint64_t address, std::uint64_t limit) {
  std::uint64_t at = address;
  while (at < limit) {
    const Region region = QueryRegion(at);
    if (region.Readable) return at;
    if (region.End <= at) return limit;  // beyond what the system reports: nothing readable follows
    at = region.End;
  }
  return limit;
}

bool IsReadableRange(std::uint64_t address, std::uint64_t length) {
  if (length == 0) return true;
  if (address >= AddressSpaceEnd || length > AddressSpaceEnd - address) return false;
  return ReadableRunEnd(address, address + length) == address + length;
}

}  // namespace drav
