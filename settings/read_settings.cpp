// ReadSettings: loads the file, sets the conversion settings, reads General and every enabled section.
#include "settings/read_settings.h"

#include <string>
#include <vector>

#include "settings/breakpoint_tables.h"
#include "settings/conversions.h"
#include "settings/ini_file.h"
#include "settings/key_readers.h"
#include "settings/messages.h"
#include "settings/perk_table.h"
#include "settings/read_context.h"
#include "settings/setting_names.h"
#include "settings/settings_vars.h"
#include "settings/skill_settings.h"

namespace drav {

namespace {

constexpr std::int32_t DefaultIniFileVersion = 0;
constexpr bool DefaultSwitch = false;
constexpr std::int32_t DefaultEnchantingCap = 199;

// Names the relative path whatever path was tried.
constexpr char16_t MissingFileText[] = u".\\Data\\SKSE\\Plugins\\SKSE_Drav_Halvorn.ini file not found.";
constexpr char16_t UnsupportedVersionText[] =
    u"SKSE Wendrell Halvorn does not support this Skyrim Version.\r\n"
    u"You can enable the AutoUpdate functionality by setting bAutoUpdate=1 inside the SKSE_Drav_Halvorn.ini file.";
constexpr char16_t ReadErrorText[] =
    u"SKSE Wendrell Halvorn encountered an error while attempting to read SKSE_Drav_Halvorn.ini.";

// The file's bytes decoded and parsed; a missing file (warned about) reads as empty. False when the
// file exists but cannot be loaded.
bool LoadSettingsFile(SettingsHost& host, std::u16string_view directory, IniFile& file) {
  std::u16string path(directory);
  path += names::FileName;
  std::vector<std::uint8_t> bytes;
  switch (host.LoadFile(path, bytes)) {
    case FileLoadResult::Missing:
      host.ShowMessage(MissingFileText, TitlePluginWarning, MB_ICONWARNING_FLAG);
      return true;
    case FileLoadResult::Failed:
      return false;
    case FileLoadResult::Loaded:
      break;
  }
  file = IniFile::FromBytes(bytes, host);
  return true;
}

void ReadSwitches(ReadContext& ctx) {
  bUseSkillFormulaCaps = ReadBoolKey(ctx, names::UseSkillFormulaCaps, DefaultSwitch);
  bUseSkillCaps = ReadBoolKey(ctx, names::UseSkillCaps, DefaultSwitch);
  bUseSkillExpGainMults = ReadBoolKey(ctx, names::UseSkillExpGainMults, DefaultSwitch);
  bUsePCLevelSkillExpMults = ReadBoolKey(ctx, names::UsePCLevelSkillExpMults, DefaultSwitch);
  bUsePerksAtLevelUp = ReadBoolKey(ctx, names::UsePerksAtLevelUp, DefaultSwitch);
  bUseHealthAtLevelUp = ReadBoolKey(ctx, names::UseHealthAtLevelUp, DefaultSwitch);
  bUseMagickaAtLevelUp = ReadBoolKey(ctx, names::UseMagickaAtLevelUp, DefaultSwitch);
  bUseStaminaAtLevelUp = ReadBoolKey(ctx, names::UseStaminaAtLevelUp, DefaultSwitch);
  bUseCarryWeightAtHealthLevelUp = ReadBoolKey(ctx, names::UseCarryWeightAtHealthLevelUp, DefaultSwitch);
  bUseCarryWeightAtMagickaLevelUp = ReadBoolKey(ctx, names::UseCarryWeightAtMagickaLevelUp, DefaultSwitch);
  bUseCarryWeightAtStaminaLevelUp = ReadBoolKey(ctx, names::UseCarryWeightAtStaminaLevelUp, DefaultSwitch);
  bUseEnchanterCaps = ReadBoolKey(ctx, names::UseEnchanterCaps, DefaultSwitch);
}

// The feature sections, in their fixed order (the skill caps before the formula caps).
void ReadFeatureSections(ReadContext& ctx) {
  if (bUseSkillCaps) ReadSkillCaps(ctx, names::SkillCaps, SkillCapArray);
  if (bUseSkillFormulaCaps) ReadSkillCaps(ctx, names::SkillFormulaCaps, FormulaCapArray);
  if (bUseSkillExpGainMults) ReadSkillMultSettings(ctx, names::SkillExpGainMults, GainMultSettings);
  if (bUsePCLevelSkillExpMults) ReadSkillMultSettings(ctx, names::PCLevelSkillExpMults, PcLevelMultSettings);
  if (bUsePerksAtLevelUp) ReadPerkTable(ctx);
  if (bUseHealthAtLevelUp) ReadEnergyTable(ctx, names::HealthAtLevelUp, HealthTable, false);
  if (bUseMagickaAtLevelUp) ReadEnergyTable(ctx, names::MagickaAtLevelUp, MagickaTable, false);
  if (bUseStaminaAtLevelUp) ReadEnergyTable(ctx, names::StaminaAtLevelUp, StaminaTable, false);
  if (bUseCarryWeightAtHealthLevelUp)
    ReadEnergyTable(ctx, names::CarryWeightAtHealthLevelUp, CarryWeightHealthTable, true);
  if (bUseCarryWeightAtMagickaLevelUp)
    ReadEnergyTable(ctx, names::CarryWeightAtMagickaLevelUp, CarryWeightMagickaTable, true);
  if (bUseCarryWeightAtStaminaLevelUp)
    ReadEnergyTable(ctx, names::CarryWeightAtStaminaLevelUp, CarryWeightStaminaTable, true);
  if (bUseEnchanterCaps) {
    ctx.Select(names::EnchanterCaps);
    iMaxEnchantingLevelForMagnitude = ReadIntKey(ctx, names::MaxEnchantingLevelForMagnitude, DefaultEnchantingCap);
    iMaxEnchantingLevelForCharges = ReadIntKey(ctx, names::MaxEnchantingLevelForCharges, DefaultEnchantingCap);
  }
}

// Steps 2 to 10. False after a failure that the caller reports, or after the QuickRead refusal (shown
// here). The loaded file and the section buffer are released on every way out, exceptions included.
enum class ReadOutcome { Done, Refused, Failed };

ReadOutcome ReadAll(bool quickRead, SettingsHost& host, std::u16string_view directory) {
  ReadContext ctx{host, IniFile{}, SectionBuffer{}};
  if (!LoadSettingsFile(host, directory, ctx.File)) return ReadOutcome::Failed;
  SetConversionSettings();

  ctx.Select(names::General);
  iIniFileVersion = ReadIntKey(ctx, names::IniFileVersion, DefaultIniFileVersion);
  bEnabled = ReadBoolKey(ctx, names::Enabled, DefaultSwitch);
  bAutoUpdate = ReadBoolKey(ctx, names::AutoUpdate, DefaultSwitch);
  if (quickRead) {
    if (bAutoUpdate) return ReadOutcome::Done;
    host.ShowMessage(UnsupportedVersionText, TitleNotEnabled, MB_ICONERROR_FLAG);
    return ReadOutcome::Refused;
  }
  ReadSwitches(ctx);
  ReadFeatureSections(ctx);
  return ReadOutcome::Done;
}

}  // namespace

bool ReadSettings(bool QuickRead, SettingsHost& host, std::u16string_view directory) noexcept {
  ReadOutcome outcome;
  try {
    outcome = ReadAll(QuickRead, host, directory);
  } catch (...) {
    // Memory ran out, or the platform failed: the reading context is already released.
    outcome = ReadOutcome::Failed;
  }
  if (outcome == ReadOutcome::Failed) {
    try {
      host.ShowMessage(ReadErrorText, TitleNotEnabled, MB_ICONERROR_FLAG);
    } catch (...) {
      // Nothing is left to report with; the false result still tells.
    }
  }
  return outcome == ReadOutcome::Done;
}

}  // namespace drav
