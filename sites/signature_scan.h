// The masked byte patterns of the game sites and the scan that finds them.
#pragma once

#include <cstdint>

namespace drav {

// True when every compared byte of memory AND mask equals the pattern; a fault is a mismatch.
bool MaskedEquals(std::uintptr_t address, const std::uint8_t* pattern, const std::uint8_t* mask,
                  std::uint32_t length);

// Fills the eleven game sites from the code section; false (with its message where it has one)
// when a site is missing or a pattern matches twice.
bool ScanForSites(std::uint32_t start, std::uint32_t size, std::uint32_t gameVersion);

}  // namespace drav
