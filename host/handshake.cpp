// Query and Load: the order of checks and the results the host sees.
#include "host/handshake.h"

#include "host/own_directory.h"
#include "patching/install_patches.h"
#include "platform/message_box.h"
#include "platform/windows_settings_host.h"
#include "settings/messages.h"
#include "settings/read_settings.h"
#include "settings/settings_vars.h"
#include "sites/site_selection.h"
#include "sites/site_table.h"

namespace drav {

namespace {
constexpr std::int32_t ExpectedIniFileVersion = 3;
constexpr char16_t HostTooOldText[] = u"SKSE Wendrell Halvorn requires SKSE Version 1.4.8 or above.";
constexpr char16_t WrongFileVersionText[] = u"SKSE_Drav_Halvorn.ini: Incorrect file version.";

// Resolves the settings against OwnDirectory, so RecordOwnDirectory has to run before the first
// call; Query does that and Load relies on it.
bool RunSettingsRead(bool quickRead) {
  WindowsSettingsHost platform;
  return ReadSettings(quickRead, platform, OwnDirectory);
}
}  // namespace

bool IsKnownGameVersion(std::uint32_t gameVersion) { return FindSiteTableEntry(gameVersion) != nullptr; }

// The description is filled before the first check, so the host finds it complete even when the
// answer is a refusal.
bool Query(const HostRecord& host, PluginDescription& description) {
  RecordOwnDirectory();
  description.RecordVersion = DescriptionRecordVersion;
  description.PluginName = PluginNameText;
  description.PluginVersion = PluginVersionNumber;
  if (host.HostVersion < MinHostVersion) {
    ShowMessageBox(HostTooOldText, TitleNotEnabled, MB_ICONERROR_FLAG);
    return false;
  }
  if (host.DeclineFlag != 0) return false;
  if (IsKnownGameVersion(host.GameVersion)) return true;
  // For an unknown game version the quick settings read alone decides the answer.
  return RunSettingsRead(true);
}

bool Load(const HostRecord& host) {
  if (!RunSettingsRead(false)) return false;
  // A mismatch only warns; loading goes on with the values just read.
  if (iIniFileVersion != ExpectedIniFileVersion)
    ShowMessageBox(WrongFileVersionText, TitlePluginWarning, MB_ICONWARNING_FLAG);
  // Disabled counts as success: the host sees true, and no site is selected or patched.
  if (!bEnabled) return true;
  if (!SelectGameSites(host.GameVersion)) return false;
  return InstallPatches(host.GameVersion);
}

}  // namespace drav
