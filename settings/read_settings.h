// The settings read: General, then every section whose switch is on.
#pragma once

#include <string_view>

#include "settings/settings_host.h"

namespace drav {

// Reads directory + "SKSE_Drav_Halvorn.ini". QuickRead reads the first three General keys only and
// yields true exactly when bAutoUpdate is on; a full read yields false only after its read-error
// message. Never throws.
bool ReadSettings(bool QuickRead, SettingsHost& host, std::u16string_view directory) noexcept;

}  // namespace drav
