// Installs the patches of every enabled feature into the game's code, in a fixed order.
#pragma once

#include <cstdint>

namespace drav {

// Reads the values each block needs out of the game's code, then writes its patches. Stops at the
// first failed write with false (the writer has shown its message); what was written stays.
bool InstallPatches(std::uint32_t gameVersion);

}  // namespace drav
