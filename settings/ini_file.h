// The settings file loaded whole: its sections and their stored lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "settings/name_compare.h"

namespace drav {

class SettingsHost;

// One stored line: "key=value" (both trimmed) or a bare line. Eq is the position of the first
// "=", or npos for a bare line.
struct IniLine {
  std::u16string Text;
  std::size_t Eq;
};

// The text of a settings file's bytes: by byte-order mark (UTF-8, UTF-16LE, UTF-16BE, tested in that
// order; the mark is dropped), else through the host's ANSI code page. Empty for a UTF-8-marked file
// holding any malformed sequence. UTF-16 text is taken code unit by code unit (an unpaired surrogate
// stays as it is); an odd last byte is dropped.
std::u16string DecodeSettingsText(const std::vector<std::uint8_t>& bytes, SettingsHost& host);

class IniFile {
 public:
  // DecodeSettingsText, then FromText.
  static IniFile FromBytes(const std::vector<std::uint8_t>& bytes, SettingsHost& host);
  // Parses decoded text.
  static IniFile FromText(std::u16string_view text);

  // The lines of the first section named name (letter case ignored); nullptr when there is none.
  const std::vector<IniLine>* Section(std::u16string_view name) const;

 private:
  std::vector<std::vector<IniLine>> sections_;
  std::unordered_map<std::u16string, std::size_t, NameHash, NameEqual> index_;  // name -> first section
};

}  // namespace drav
