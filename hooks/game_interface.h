// The game's objects, offsets and routines as the plugin's handlers use them.
#pragma once

// The offsets that the entry stubs also use as immediates, as macros: the assembler sources
// include this header and see only this block.
#define DRAV_STAT_OWNER_OFFSET 0x60       // player object -> its StatOwner
#define DRAV_LEVEL_UP_STAT_ID_OFFSET 0x0C  // level-up object (EDI) -> chosen attribute

#ifndef __ASSEMBLER__

#include <cstddef>
#include <cstdint>

namespace drav::game {

// Skill record of one StatId: all three are 32-bit floats.
struct SkillRecord {
  float Level;
  float Experience;  // gathered toward the next level
  float Threshold;   // needed for the next level
};
static_assert(sizeof(SkillRecord) == 12);
static_assert(offsetof(SkillRecord, Experience) == 4);
static_assert(offsetof(SkillRecord, Threshold) == 8);

// The block the skills object points to: the character's level progress, then the records of
// StatId 6 to 23 at +8 + 12 * (id - 6).
struct SkillDataBlock {
  float LevelProgress;
  std::uint32_t Unused4;
  SkillRecord Records[18];
};
static_assert(offsetof(SkillDataBlock, Records) == 8);
static_assert(sizeof(SkillDataBlock) == 8 + 18 * 12);

struct SkillsObject {
  SkillDataBlock* Data;
};
static_assert(sizeof(SkillsObject) == 4 || sizeof(void*) != 4);

inline constexpr std::uint32_t StatOwnerOffset = DRAV_STAT_OWNER_OFFSET;
inline constexpr std::uint32_t StatOwnerOpEnchanting = 1;   // virtual table entry the enchanting code calls
inline constexpr std::uint32_t StatOwnerOpBaseValue = 3;    // virtual table entry of a stat's base value
inline constexpr std::uint32_t LevelUpStatIdOffset = DRAV_LEVEL_UP_STAT_ID_OFFSET;

// StatIds.
inline constexpr std::uint32_t SneakId = 15;
inline constexpr std::uint32_t EnchantingId = 23;
inline constexpr std::uint32_t HealthId = 24;
inline constexpr std::uint32_t MagickaId = 25;
inline constexpr std::uint32_t StaminaId = 26;

// GCC honours thiscall on pointers to free functions but warns that they are no class members.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"

// Routines. Members take the object in ECX and remove their stack arguments; plain routines leave
// the arguments to the caller; floats come back on the x87 stack.
using AwardSkillXpRoutine = std::uint32_t(__thiscall*)(SkillsObject* skills, std::uint32_t id, float experience,
                                                       std::uint32_t value3, std::uint32_t value4,
                                                       std::uint32_t flag5, std::uint32_t flag6);
using SkillParamsRoutine = std::uint32_t(__cdecl*)(std::uint32_t id, float* out1, float* out2, float* out3,
                                                   float* out4);  // only AL counts
using SkillThresholdRoutine = float(__cdecl*)(float level, float out3, float out4);
using PcXpRoutine = float(__cdecl*)(std::uint32_t argument);
using ActorLevelRoutine = std::uint32_t(__thiscall*)(void* actor);  // the level in AX
using StatOwnerRoutine = float(__thiscall*)(void* owner, std::uint32_t id);  // operation 1 or 3, the getter

#pragma GCC diagnostic pop

}  // namespace drav::game

#endif  // __ASSEMBLER__
