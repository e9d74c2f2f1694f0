// Storage of the hand-off variables, with their load-time values.
#include "hooks/handoff.h"

namespace drav {

extern "C" {
float CurrentSkillCap = 0.0f;
float CurrentPcXpMult = 0.0f;
std::uint8_t ApplyGainMults = 1;
std::uint32_t GainResult = 0;
}

}  // namespace drav
