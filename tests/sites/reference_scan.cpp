// The straightforward scan, kept beside the fast one to prove them equal.
#include "tests/sites/reference_scan.h"

#include <algorithm>
#include <cstring>

#include "tests/sites/fault_probe.h"

namespace sitestest {

// A length of 7 compares one word at offset 0, then bytes 4, 5 and 6. Length 0 reads nothing and
// matches.
bool ReferenceMaskedEquals(std::uint64_t address, const std::uint8_t* pattern, const std::uint8_t* mask,
                           std::uint32_t length) {
  for (std::uint32_t g = 0; g < length / 4; ++g) {
    const auto word = ProbeWord(address + 4 * g);
    if (!word) return false;
    std::uint32_t maskWord, patternWord;
    std::memcpy(&maskWord, mask + 4 * g, 4);
    std::memcpy(&patternWord, pattern + 4 * g, 4);
    // Only the memory side is masked, so pattern bytes must already be zero wherever their mask is
    // zero.
    if ((*word & maskWord) != patternWord) return false;
  }
  for (std::uint32_t i = length / 4 * 4; i < length; ++i) {
    const auto byte = ProbeByte(address + i);
    if (!byte || (*byte & mask[i]) != pattern[i]) return false;
  }
  return true;
}

drav::ScanOutcome ReferenceScan(std::uint32_t start, std::uint32_t size, const drav::Signature* patterns,
                                std::size_t count) {
  // The 64-bit end keeps the loop from wrapping: start 0xFFFFFFF0 with size 0x20 stops at
  // 0x100000000.
  const std::uint64_t end = std::min(std::uint64_t{start} + size, std::uint64_t{1} << 32);
  for (std::uint64_t a = start; a < end; ++a)
    for (std::size_t i = 0; i < count; ++i) {
      const drav::Signature& s = patterns[i];
      if (!ReferenceMaskedEquals(a, s.Pattern, s.Mask, s.Length)) continue;
      if (*s.Site != 0) return drav::ScanOutcome::DuplicateMatch;
      *s.Site = static_cast<std::uint32_t>(a);
      // A claimed address is finished: later patterns matching there neither claim it nor count as
      // duplicates.
      break;
    }
  return drav::ScanOutcome::Finished;
}

}  // namespace sitestest
