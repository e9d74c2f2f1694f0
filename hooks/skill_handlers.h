// The skill experience handlers: per-skill caps, record repair and experience multipliers.
#pragma once

#include <cstdint>

#include "hooks/game_interface.h"
#include "settings/settings_vars.h"

namespace drav {

// The six stack words of an award as the game passes them, the first at the lowest address.
struct AwardArguments {
  std::uint32_t StatId;
  float Experience;
  std::uint32_t Value3;  // passed on untouched
  std::uint32_t Value4;
  std::uint32_t Flag5;   // a byte flag in the low byte of its word: transform the experience
  std::uint32_t Flag6;   // a byte flag: skip the closing step after a level gain
};
static_assert(sizeof(AwardArguments) == 24);

// The record of skill `statId` in the skills object's data block: first word + 12 * id - 64.
// No range check: callers pass 6 to 23.
game::SkillRecord* SkillRecordOf(game::SkillsObject* skills, std::uint32_t statId);

// The actor's level through the game's ActorLevelFn: AX, zero-extended.
std::uint16_t ReadActorLevel(void* actor);

// The stat's base value through the player's StatOwner, rounded to a float.
float GetBaseStat(void* player, std::uint32_t statId);

// Rebuilds the skill's record when it disagrees with the skill's cap in SkillCapArray: its
// Experience becomes 0.0 and its Threshold the game's threshold for Level + 1. Nothing happens
// when the game has no parameters for the skill.
void NormalizeSkillRecord(game::SkillsObject* skills, std::uint32_t statId);

// BaseMults[id] times the Multiplier of the last breakpoint at or below the player's level (the
// character level with UsePCLevel, otherwise the skill's base value); 1.0 below the first.
float LookupSkillMultiplier(const TSkillTableEx& settings, std::uint32_t statId);

extern "C" {
// The body of AwardSkillXpHook: sets the skill's cap and multipliers, then runs the game's award
// routine with the arguments (experience possibly scaled, flag words reduced to their bytes) and
// returns the EAX it leaves.
std::uint32_t __cdecl AwardSkillXpHandler(game::SkillsObject* skills, const AwardArguments* arguments) noexcept;

// The body of RaiseSkillLevelsHook: raises the skill by `count` levels (0 counts as 1) through
// awards of exactly the missing experience, keeping the share of the way to the next level.
void __cdecl RaiseSkillLevelsHandler(void* owner, std::uint32_t statId, std::uint32_t count) noexcept;
}

}  // namespace drav
