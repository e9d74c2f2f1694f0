// Every section and key name of the settings file, in one place.
#pragma once

namespace drav::names {

// Spells the file name and the UTF-16 section and key names that the readers pass to their
// look-ups. Switches in General decide which of the feature sections are read. Matching ignores
// ASCII letter case, but any other change to a name stops it from matching settings files already
// in use. FileName is appended to the directory as it stands, so the directory must end with its
// own separator.
inline constexpr char16_t FileName[] = u"SKSE_Drav_Halvorn.ini";

// [General]
inline constexpr char16_t General[] = u"General";
inline constexpr char16_t IniFileVersion[] = u"iIniFileVersion";
inline constexpr char16_t Enabled[] = u"bEnabled";
// In a quick read this key alone decides between success and the unsupported-version message.
inline constexpr char16_t AutoUpdate[] = u"bAutoUpdate";
// This switch and those below it default to off; a section whose switch is off is skipped, so its
// variables keep their earlier values.
inline constexpr char16_t UseSkillFormulaCaps[] = u"bUseSkillFormulaCaps";
inline constexpr char16_t UseSkillCaps[] = u"bUseSkillCaps";
inline constexpr char16_t UseSkillExpGainMults[] = u"bUseSkillExpGainMults";
inline constexpr char16_t UsePCLevelSkillExpMults[] = u"bUsePCLevelSkillExpMults";
inline constexpr char16_t UsePerksAtLevelUp[] = u"bUsePerksAtLevelUp";
inline constexpr char16_t UseHealthAtLevelUp[] = u"bUseHealthAtLevelUp";
inline constexpr char16_t UseMagickaAtLevelUp[] = u"bUseMagickaAtLevelUp";
inline constexpr char16_t UseStaminaAtLevelUp[] = u"bUseStaminaAtLevelUp";
inline constexpr char16_t UseCarryWeightAtHealthLevelUp[] = u"bUseCarryWeightAtHealthLevelUp";
inline constexpr char16_t UseCarryWeightAtMagickaLevelUp[] = u"bUseCarryWeightAtMagickaLevelUp";
inline constexpr char16_t UseCarryWeightAtStaminaLevelUp[] = u"bUseCarryWeightAtStaminaLevelUp";
inline constexpr char16_t UseEnchanterCaps[] = u"bUseEnchanterCaps";

// Per-skill sections: cap keys are "i" + suffix, base-multiplier keys "f" + suffix.
inline constexpr char16_t SkillCaps[] = u"SkillCaps";
inline constexpr char16_t SkillFormulaCaps[] = u"SkillFormulaCaps";
inline constexpr char16_t SkillExpGainMults[] = u"SkillExpGainMults";
inline constexpr char16_t PCLevelSkillExpMults[] = u"PCLevelSkillExpMults";
// Looked up in the head section of both multiplier settings, not in General.
inline constexpr char16_t UsePCLevelNotBaseSkillLevel[] = u"bUsePCLevelNotBaseSkillLevel";
// With the suffix "Archery" the cap key becomes "iArchery" and the base-multiplier key "fArchery".
inline constexpr char16_t CapKeyPrefix[] = u"i";
inline constexpr char16_t BaseMultKeyPrefix[] = u"f";
// A single backslash once the escape is resolved, as in "SkillExpGainMults\Archery".
inline constexpr char16_t SkillSectionSeparator[] = u"\\";

// Level sections.
inline constexpr char16_t PerksAtLevelUp[] = u"PerksAtLevelUp";
inline constexpr char16_t HealthAtLevelUp[] = u"HealthAtLevelUp";
inline constexpr char16_t MagickaAtLevelUp[] = u"MagickaAtLevelUp";
inline constexpr char16_t StaminaAtLevelUp[] = u"StaminaAtLevelUp";
// The three carry-weight sections go through the same reader as health, magicka and stamina, but
// with its last argument true.
inline constexpr char16_t CarryWeightAtHealthLevelUp[] = u"CarryWeightAtHealthLevelUp";
inline constexpr char16_t CarryWeightAtMagickaLevelUp[] = u"CarryWeightAtMagickaLevelUp";
inline constexpr char16_t CarryWeightAtStaminaLevelUp[] = u"CarryWeightAtStaminaLevelUp";

// [EnchanterCaps]
inline constexpr char16_t EnchanterCaps[] = u"EnchanterCaps";
inline constexpr char16_t MaxEnchantingLevelForMagnitude[] = u"iMaxEnchantingLevelForMagnitude";
inline constexpr char16_t MaxEnchantingLevelForCharges[] = u"iMaxEnchantingLevelForCharges";

}  // namespace drav::names
