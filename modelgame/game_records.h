// The model game's object layouts and stat numbers, as the game's code addresses them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace modelgame {

// Stat numbers (StatId): the 18 skills, the three attributes and the carry weight.
inline constexpr std::uint32_t FirstSkillId = 6;
inline constexpr std::uint32_t LastSkillId = 23;
inline constexpr std::uint32_t SkillCount = 18;
inline constexpr std::uint32_t SneakId = 15;
inline constexpr std::uint32_t EnchantingId = 23;
inline constexpr std::uint32_t HealthId = 24;
inline constexpr std::uint32_t MagickaId = 25;
inline constexpr std::uint32_t StaminaId = 26;
inline constexpr std::uint32_t CarryWeightId = 32;
inline constexpr std::uint32_t StatCount = 33;

struct SkillRecord {
  float Level;
  float Experience;  // gathered toward the next level
  float Threshold;   // needed for the next level; 0.0 at the skill maximum
};
static_assert(sizeof(SkillRecord) == 12);
static_assert(offsetof(SkillRecord, Experience) == 4 && offsetof(SkillRecord, Threshold) == 8);

struct SkillDataBlock {
  float LevelProgress;   // the character's experience toward the next character level
  float LevelThreshold;  // the character experience the next character level needs
  SkillRecord Skills[SkillCount];  // Skills[n - 6] belongs to StatId n

  SkillRecord& Of(std::uint32_t statId) { return Skills[statId - FirstSkillId]; }
};
static_assert(offsetof(SkillDataBlock, LevelProgress) == 0);
static_assert(offsetof(SkillDataBlock, Skills) == 8);
static_assert(sizeof(SkillDataBlock) == 8 + 12 * SkillCount);

struct SkillsObject {
  SkillDataBlock* Data;
};
static_assert(sizeof(SkillsObject) == 4);

// Virtual operations of a StatOwner, by table index (byte offset = 4 * index).
enum StatOwnerOperation : std::uint32_t {
  SetBaseValueOp = 0,      // (StatId, float value), removes 8 bytes
  CurrentValueOp = 1,      // (StatId) -> float: base + modifier; what the enchanting code reads
  ModBaseValueOp = 2,      // (StatId, float delta), removes 8 bytes
  BaseValueOp = 3,         // (StatId) -> float: the base value
  StatOwnerOperationCount = 4,
};

struct StatOwner {
  const std::uint32_t* Vtable;  // code addresses of the operations above
  float Base[StatCount];
  float Modifier[StatCount];
};
static_assert(offsetof(StatOwner, Base) == 4);
static_assert(offsetof(StatOwner, Modifier) == 0x88);
static_assert(sizeof(StatOwner) == 0x10C);

// Field offsets of the player object that the game's code uses.
inline constexpr std::uint32_t ActorFlagsOffset = 0x5C;
inline constexpr std::uint32_t StatOwnerOffset = 0x60;
inline constexpr std::uint32_t ActorLevelOffset = 0x1D6;
inline constexpr std::uint32_t PerkCountOffset = 0x2B9;
inline constexpr std::uint32_t SkillsPtrOffset = 0x2C4;

struct PlayerObject {
  std::uint32_t ActorVtable;
  std::uint8_t Reserved04[ActorFlagsOffset - 4];
  std::uint8_t ActorFlags;  // bit 0: the Sneak test found the actor's Sneak at K
  std::uint8_t Reserved5D[StatOwnerOffset - ActorFlagsOffset - 1];
  StatOwner Stats;
  std::uint8_t Reserved16C[ActorLevelOffset - 0x16C];
  std::uint16_t Level;  // the character level (the routine at ActorLevelFn returns it in AX)
  std::uint8_t Reserved1D8[PerkCountOffset - 0x1D8];
  std::uint8_t PerkCount;  // unspent perk points
  std::uint8_t Reserved2BA[SkillsPtrOffset - 0x2BA];
  SkillsObject* Skills;  // the object of the raise routine is the player
  std::uint8_t Reserved2C8[0x300 - 0x2C8];
};
static_assert(offsetof(PlayerObject, ActorFlags) == ActorFlagsOffset);
static_assert(offsetof(PlayerObject, Stats) == StatOwnerOffset);
static_assert(offsetof(PlayerObject, Level) == ActorLevelOffset);
static_assert(offsetof(PlayerObject, PerkCount) == PerkCountOffset);
static_assert(offsetof(PlayerObject, Skills) == SkillsPtrOffset);
static_assert(sizeof(PlayerObject) == 0x300);

// The object of the level-up routine at LevelUpGainsSite (held in EDI).
struct LevelUpChoice {
  std::uint32_t MenuVtable;
  float ShownValue;  // the chosen attribute's current value after the gain
  float ShownGain;   // the attribute gain applied
  std::uint32_t StatId;  // 24, 25 or 26
};
static_assert(offsetof(LevelUpChoice, StatId) == 0x0C);

// An enchantment being made, as the two enchanting routines read and fill it.
struct EnchantEffect {
  float BaseMagnitude;
  float Magnitude;  // written by the magnitude routine
  float BaseCost;
  float Cost;       // written by the magnitude routine
};
static_assert(sizeof(EnchantEffect) == 16);

inline constexpr std::uint32_t MaxEnchantEffects = 4;
inline constexpr std::uint32_t SoulSizeCount = 6;

struct EnchantItem {
  std::uint32_t EffectCount;  // at most MaxEnchantEffects
  EnchantEffect Effects[MaxEnchantEffects];
  float BaseCharges;
  std::uint32_t Charges;   // written by the charges routine
  std::uint32_t SoulSize;  // 0 to 5, chooses the charges routine's soul factor
  float TotalCost;         // written by the magnitude routine
  float ChargeCost;        // written by the charges routine: the effects' cost over the charges
};
static_assert(offsetof(EnchantItem, Effects) == 4);
static_assert(offsetof(EnchantItem, BaseCharges) == 0x44 && offsetof(EnchantItem, Charges) == 0x48);
static_assert(offsetof(EnchantItem, SoulSize) == 0x4C && offsetof(EnchantItem, TotalCost) == 0x50);
static_assert(offsetof(EnchantItem, ChargeCost) == 0x54);
inline constexpr std::uint32_t MaxEnchantCharges = 0x7FFF;

// Parameters of a skill, as SkillParamsFn hands them out.
struct SkillParams {
  float UseMult;        // output 1: experience := UseMult * experience + UseOffset
  float UseOffset;      // output 2
  float ImproveMult;    // output 3: threshold(level) = ImproveMult * level + ImproveOffset
  float ImproveOffset;  // output 4
  std::uint32_t HasParams;  // non-zero: the routine answers true
};
static_assert(sizeof(SkillParams) == 20);

// What the game counts per skill.
struct SkillStatistics {
  std::uint32_t Awards;  // awards applied
  float Experience;      // experience added
  std::uint32_t Levels;  // levels gained
  float HighestLevel;    // highest level reached by an award
};
static_assert(sizeof(SkillStatistics) == 16);

}  // namespace modelgame
