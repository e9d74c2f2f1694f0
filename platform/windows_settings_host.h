// The settings reader's platform on Windows: file, ANSI code page and message boxes.
#pragma once

#include "settings/settings_host.h"

namespace drav {

class WindowsSettingsHost final : public SettingsHost {
 public:
  FileLoadResult LoadFile(const std::u16string& path, std::vector<std::uint8_t>& bytes) override;
  std::u16string AnsiToUtf16(std::string_view bytes) override;
  void ShowMessage(const std::u16string& text, const std::u16string& title, std::uint32_t icon) override;
};

}  // namespace drav
