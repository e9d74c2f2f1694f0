// The scan core: finds a list of masked patterns in memory and claims their sites in address order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sites/signature_table.h"

namespace drav {

enum class ScanOutcome {
  Finished,        // every address was tried
  DuplicateMatch,  // a pattern claimed an address while its site was already non-zero
};

// The longest list the scan takes.
inline constexpr std::size_t MaxScanPatterns = 32;

// Tries the addresses start .. start + size - 1 in ascending order (none at or above 4 GiB). At
// each address the first pattern of the list that matches claims it: the pattern's site takes the
// address, or, when that site is already non-zero, the scan stops with DuplicateMatch. A match is
// MaskedEquals's: it may run past the end of the range, and a compare that would read an
// unreadable byte is a mismatch. Sites set before a stop keep their addresses. The result is that
// of trying every pattern at every address; the scan finds the same with a few passes of
// filters and compares only where a filter hits.
ScanOutcome ScanPatterns(std::uint32_t start, std::uint32_t size, const Signature* patterns,
                         std::size_t count);

}  // namespace drav
