// The stretch of a site's code that its signature covers, and which of its bytes are masked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace modelgame {

// A run of pattern bytes that a signature masks, with what it is (for the dumped tables).
struct MaskedRun {
  std::uint32_t Offset;  // from the site
  std::uint32_t Length;
  std::string What;
};

// The stretch of code from a site that its signature covers.
struct PatternExtent {
  std::uint32_t Site = 0;    // 0: the layout has no such pattern
  std::uint32_t Length = 0;
  std::vector<MaskedRun> Masked;
};

}  // namespace modelgame
