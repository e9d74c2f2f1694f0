// The process-wide settings variables and the table types they use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace drav {

inline constexpr std::size_t SkillCount = 18;
inline constexpr std::uint32_t FirstSkillId = 6;  // StatId of the first skill (OneHanded)
inline constexpr std::uint32_t LastSkillId = 23;  // StatId of the last skill (Enchanting)

// Index of a skill StatId (6 to 23) in the per-skill arrays.
constexpr std::size_t SkillIndex(std::uint32_t statId) { return statId - FirstSkillId; }

using TSkillFloats = std::array<float, SkillCount>;  // element of StatId n at SkillIndex(n)

struct TMult {
  std::uint16_t Level;
  float Multiplier;
};
using TMultTable = std::vector<TMult>;  // ascending by Level
using TMultTables = std::array<TMultTable, SkillCount>;

struct TSkillTableEx {
  std::uint8_t UsePCLevel;
  TSkillFloats BaseMults;
  TMultTables Tables;
};

struct TEnergyAtLevelUp {
  std::uint16_t Level;
  std::uint32_t Points;  // a signed 32-bit integer, or a float's bits in the carry-weight tables
};
using TEnergyTable = std::vector<TEnergyAtLevelUp>;  // ascending by Level

inline constexpr int PerkFirstLevel = 2;
inline constexpr int PerkLastLevel = 10000;
using TPerkTable = std::array<float, PerkLastLevel - PerkFirstLevel + 1>;  // element of level L at L - 2

// General.
extern std::int32_t iIniFileVersion;
extern std::uint8_t bEnabled;
extern std::uint8_t bAutoUpdate;
// The twelve switches, in the order the settings file lists them.
extern std::uint8_t bUseSkillFormulaCaps;
extern std::uint8_t bUseSkillCaps;
extern std::uint8_t bUseSkillExpGainMults;
extern std::uint8_t bUsePCLevelSkillExpMults;
extern std::uint8_t bUsePerksAtLevelUp;
extern std::uint8_t bUseHealthAtLevelUp;
extern std::uint8_t bUseMagickaAtLevelUp;
extern std::uint8_t bUseStaminaAtLevelUp;
extern std::uint8_t bUseCarryWeightAtHealthLevelUp;
extern std::uint8_t bUseCarryWeightAtMagickaLevelUp;
extern std::uint8_t bUseCarryWeightAtStaminaLevelUp;
extern std::uint8_t bUseEnchanterCaps;
// EnchanterCaps.
extern std::int32_t iMaxEnchantingLevelForMagnitude;
extern std::int32_t iMaxEnchantingLevelForCharges;
// Feature sections.
extern TSkillFloats SkillCapArray;
extern TSkillFloats FormulaCapArray;
extern TSkillTableEx GainMultSettings;
extern TSkillTableEx PcLevelMultSettings;
extern TPerkTable PerkTable;
extern TEnergyTable HealthTable;
extern TEnergyTable MagickaTable;
extern TEnergyTable StaminaTable;
extern TEnergyTable CarryWeightHealthTable;
extern TEnergyTable CarryWeightMagickaTable;
extern TEnergyTable CarryWeightStaminaTable;

}  // namespace drav
