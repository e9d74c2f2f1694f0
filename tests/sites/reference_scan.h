// The straightforward scan: every pattern at every address, reading memory as it goes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sites/pattern_scan.h"

namespace sitestest {

// Groups of four bytes, then single bytes, each read by a probe; a fault is a mismatch.
bool ReferenceMaskedEquals(std::uint64_t address, const std::uint8_t* pattern, const std::uint8_t* mask,
                           std::uint32_t length);

// Addresses start .. start + size - 1 ascending (none at or above 4 GiB), patterns in list order,
// the first match claims, a claim of a non-zero site stops the scan.
drav::ScanOutcome ReferenceScan(std::uint32_t start, std::uint32_t size, const drav::Signature* patterns,
                                std::size_t count);

}  // namespace sitestest
