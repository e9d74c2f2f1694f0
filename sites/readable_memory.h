// Tells readable memory of the process from unreadable, without touching it.
#pragma once

#include <cstdint>

namespace drav {

// One past the highest address of the 32-bit process.
inline constexpr std::uint64_t AddressSpaceEnd = std::uint64_t{1} << 32;

// True when every byte of [address, address + length) is committed memory that can be read
// without a fault (no PAGE_NOACCESS, PAGE_EXECUTE or PAGE_GUARD page); a length of 0 is true.
bool IsReadableRange(std::uint64_t address, std::uint64_t length);

// The end of the readable run that begins at address, at most limit: address itself when the
// byte at address is unreadable. Adjacent readable regions count as one run.
std::uint64_t ReadableRunEnd(std::uint64_t address, std::uint64_t limit);

// The first readable address in [address, limit), or limit when there is none.
std::uint64_t NextReadableAddress(std::uint64_t address, std::uint64_t limit);

}  // namespace drav
