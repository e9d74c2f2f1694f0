// The reserved area of the executable's code section in which the model writes its routines.
#pragma once

#include <cstdint>

namespace modelgame {

// Every address a layout may use lies in this range; the reserved area must cover it.
inline constexpr std::uint32_t RequiredAreaBegin = 0x00410000;
inline constexpr std::uint32_t RequiredAreaEnd = 0x00900000;

std::uint32_t CodeAreaBegin();
std::uint32_t CodeAreaEnd();

// Checks that the area covers the required range (aborts with a message otherwise), makes it
// writable and executable, and fills it with INT3.
void ClearCodeArea();

}  // namespace modelgame
