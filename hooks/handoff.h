// The hand-off variables through which the hooks pass values along one call path.
#pragma once

#include <cstdint>

namespace drav {

extern "C" {
// Set by the skill hooks, pushed by CurrentSkillCapHook in place of the game's skill maximum.
extern float CurrentSkillCap;
// Set by AwardSkillXpHook, applied by CharacterXpHook.
extern float CurrentPcXpMult;
// Cleared by RaiseSkillLevelsHook around its awards, read by AwardSkillXpHook.
extern std::uint8_t ApplyGainMults;
// Set by LevelUpGainHandler, handed to the game by AttributeGainStub and CarryWeightGainStub:
// a signed integer, or a float's bits.
extern std::uint32_t GainResult;
}

}  // namespace drav
