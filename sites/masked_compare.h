// The masked compare of a pattern with readable memory: four-byte groups first, then single bytes.
#pragma once

#include <cstdint>
#include <cstring>

namespace drav {

// True when every byte of memory AND mask equals the pattern's byte. Reads all length bytes of
// memory up to the first group that differs, whatever their mask; the caller ensures they are
// readable.
inline bool MaskedCompareReadable(const std::uint8_t* memory, const std::uint8_t* pattern,
                                  const std::uint8_t* mask, std::uint32_t length) {
  const std::uint32_t groups = length / 4;
  for (std::uint32_t g = 0; g < groups; ++g) {
    std::uint32_t word, maskWord, patternWord;
    std::memcpy(&word, memory + 4 * g, 4);
    std::memcpy(&maskWord, mask + 4 * g, 4);
    std::memcpy(&patternWord, pattern + 4 * g, 4);
    if ((word & maskWord) != patternWord) return false;
  }
  for (std::uint32_t i = 4 * groups; i < length; ++i)
    if ((memory[i] & mask[i]) != pattern[i]) return false;
  return true;
}

}  // namespace drav
