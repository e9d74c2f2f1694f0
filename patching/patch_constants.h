// Constant data of the plugin that the patches put into the game.
#pragma once

#include <cstdint>

namespace drav {

// The limit of the game's clamp of formula values once formula caps are on (bits 0x461C4000).
extern const float FormulaLimitValue;
// The displacement of the Stamina-only JNE: 0 lands on the next instruction either way.
extern const std::uint8_t CarryBranchByte;
// Replaces FNSTSW AX; TEST AH,0x44; and the JP opcode of the Sneak-value test.
extern const std::uint8_t SkillMaxTestBytes[6];

}  // namespace drav
