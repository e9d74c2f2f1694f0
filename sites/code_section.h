// Finds the game executable's ".text" section from its PE headers in memory.
#pragma once

#include <cstdint>

namespace drav {

struct CodeSection {
  std::uint32_t Start = 0;  // 0: not found
  std::uint32_t Size = 0;
};

CodeSection FindGameCodeSection();

}  // namespace drav
