// The settings file loaded whole: its sections and their stored lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace drav {

class SettingsHost;

// One stored line: "key=value" (both trimmed) or a bare line. Eq is the position of the first
// "=", or npos for a bare line.
struct IniLine {
  std::u16string Text;
  std::size_t Eq;
};

class IniFile {
 public:
  // Decodes the bytes (byte-order mark, else the ANSI code page through host) and parses them.
  static IniFile FromBytes(const std::vector<std::uint8_t>& bytes, SettingsHost& host);
  // Parses decoded text.
  static IniFile FromText(std::u16string_view text);

  // The lines of the first section named name (letter case ignored); nullptr when there is none.
  const std::vector<IniLine>* Section(std::u16string_view name) const;

 private:
  std::vector<std::vector<IniLine>> sections_;
  std::unordered_map<std::u16string, std::size_t> index_;  // folded name -> first section
};

}  // namespace drav
