// The constant data that the patches point the game at or copy into it.
#include "patching/patch_constants.h"

#include <bit>

namespace drav {

const float FormulaLimitValue = 10000.0f;
static_assert(std::bit_cast<std::uint32_t>(10000.0f) == 0x461C4000);

const std::uint8_t CarryBranchByte = 0x00;

// After FUCOMPP has compared K (ST0) with the Sneak value (ST1) and popped both:
//   DF E0  FNSTSW AX   status word of the comparison into AX, as the game's own bytes leave it
//   9E     SAHF        CF := C0, PF := C2, ZF := C3
//   90     NOP
//   90     NOP
//   77     JA rel8     (the game's rel8 at +0x46 stays) skip when K > value, both flags clear
// So the routine goes on at +0x47 when the value is at or above K (or unordered) instead of only
// when it equals K, which a skill cap above the game's maximum would otherwise never reach.
const std::uint8_t SkillMaxTestBytes[6] = {0xDF, 0xE0, 0x9E, 0x90, 0x90, 0x77};

}  // namespace drav
