// Reads of memory that report an access violation instead of crashing, for the reference scan.
#pragma once

#include <cstdint>
#include <optional>

namespace sitestest {

// The 32-bit word or the byte at address, or nothing when reading it faults.
std::optional<std::uint32_t> ProbeWord(std::uint64_t address);
std::optional<std::uint8_t> ProbeByte(std::uint64_t address);

}  // namespace sitestest
