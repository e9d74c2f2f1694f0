// The level-up handlers: perk points, attribute gains and carry-weight gains by character level.
#pragma once

// A carry-weight gain's kind is the chosen attribute's StatId plus this offset; a macro, so that
// the level-up stubs (assembler) share it.
#define DRAV_CARRY_KIND_OFFSET 10000

#ifndef __ASSEMBLER__

#include <cstdint>

namespace drav {

inline constexpr std::uint32_t CarryKindOffset = DRAV_CARRY_KIND_OFFSET;

extern "C" {
// Sets the perk-count byte of `player` for a level-up at which the game was about to add `delta`
// points: the points of PerkTable for the player's level (levels 2 to 10000), otherwise delta;
// a negative delta is subtracted. The count stays within 0 to 255 on every path.
void __cdecl PerkPointsHandler(void* player, std::int32_t delta) noexcept;

// Sets GainResult for a gain `kind` (an attribute StatId, or one plus CarryKindOffset): the game's
// 32-bit setting at `settingAddress`, or the entry of the kind's table for the player's level.
void __cdecl LevelUpGainHandler(std::uint32_t kind, std::uint32_t settingAddress) noexcept;
}

}  // namespace drav

#endif  // __ASSEMBLER__
