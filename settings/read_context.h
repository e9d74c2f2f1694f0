// One settings read: the loaded file, the section buffer, the host and the result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/ini_file.h"
#include "settings/section_buffer.h"
#include "settings/settings_host.h"

namespace drav {

struct ReadContext {
  SettingsHost& Host;
  IniFile File;
  SectionBuffer Buffer;

  void Select(std::u16string_view section) { Buffer.Select(File, section); }
  // An error message box titled "Error: Skyrim Wendrell Halvorn".
  void ReportError(const std::u16string& text);
};

}  // namespace drav
