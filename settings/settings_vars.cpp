// The settings variables: zero, 0.0 or empty at load; only the settings reader writes them.
#include "settings/settings_vars.h"

namespace drav {

// Defines the variables that the settings header declares extern, so the whole program shares one
// copy. A full read stores General first, then fills the tables whose switches are on and leaves
// the others as they were.
std::int32_t iIniFileVersion = 0;
std::uint8_t bEnabled = 0;
std::uint8_t bAutoUpdate = 0;
std::uint8_t bUseSkillFormulaCaps = 0;
std::uint8_t bUseSkillCaps = 0;
std::uint8_t bUseSkillExpGainMults = 0;
std::uint8_t bUsePCLevelSkillExpMults = 0;
std::uint8_t bUsePerksAtLevelUp = 0;
std::uint8_t bUseHealthAtLevelUp = 0;
std::uint8_t bUseMagickaAtLevelUp = 0;
std::uint8_t bUseStaminaAtLevelUp = 0;
std::uint8_t bUseCarryWeightAtHealthLevelUp = 0;
std::uint8_t bUseCarryWeightAtMagickaLevelUp = 0;
std::uint8_t bUseCarryWeightAtStaminaLevelUp = 0;
std::uint8_t bUseEnchanterCaps = 0;
std::int32_t iMaxEnchantingLevelForMagnitude = 0;
std::int32_t iMaxEnchantingLevelForCharges = 0;
// Element 0 belongs to StatId 6 and element 17 to StatId 23.
TSkillFloats SkillCapArray{};
TSkillFloats FormulaCapArray{};
TSkillTableEx GainMultSettings{};
TSkillTableEx PcLevelMultSettings{};
// Holds 9999 floats: level 2 is element 0 and level 10000 is element 9998.
TPerkTable PerkTable{};
TEnergyTable HealthTable;
TEnergyTable MagickaTable;
TEnergyTable StaminaTable;
TEnergyTable CarryWeightHealthTable;
TEnergyTable CarryWeightMagickaTable;
TEnergyTable CarryWeightStaminaTable;

}  // namespace drav
