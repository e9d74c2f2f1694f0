// What the settings reader needs from the platform: the file's bytes, the ANSI code page, message boxes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace drav {

enum class FileLoadResult {
  Loaded,   // bytes hold the whole file
  Missing,  // no file (a directory counts as none) at the path
  Failed,   // the file exists but could not be opened or read
};

class SettingsHost {
 public:
  // Loads the whole file at path into bytes (replacing their content).
  virtual FileLoadResult LoadFile(const std::u16string& path, std::vector<std::uint8_t>& bytes) = 0;
  // Decodes bytes in the system's ANSI code page.
  virtual std::u16string AnsiToUtf16(std::string_view bytes) = 0;
  // A modal message box with no owner window and an OK button; returns when the user closed it.
  virtual void ShowMessage(const std::u16string& text, const std::u16string& title, std::uint32_t icon) = 0;

 protected:
  ~SettingsHost() = default;
};

}  // namespace drav
