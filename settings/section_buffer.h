// The lines of the section selected last, with the look-ups the section readers use.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "settings/ini_file.h"
#include "settings/name_compare.h"

namespace drav {

// Refers to the lines of the loaded file, which outlives it within one read.
class SectionBuffer {
 public:
  // Clear, then take the lines of the first section of that name (none when it is missing).
  void Select(const IniFile& file, std::u16string_view name);
  void Clear();

  std::size_t Count() const;
  // Line i (below Count) as stored: key, "=", value; or a bare line.
  const std::u16string& Get(std::size_t i) const;
  // The text before the first "=" of line i; empty for a bare line.
  std::u16string_view GetName(std::size_t i) const;
  // The text after the first "=" of line i; empty for a bare line.
  std::u16string_view GetValueFromIndex(std::size_t i) const;
  // The first line holding "=" whose key equals key, letter case ignored; -1 when there is none.
  // The index over the keys is built once per selected section, at the first look-up.
  long IndexOfName(std::u16string_view key) const;

 private:
  const std::vector<IniLine>* lines_ = nullptr;
  // Keys are views into the lines of the loaded file.
  mutable std::unordered_map<std::u16string_view, std::size_t, NameHash, NameEqual> keys_;
  mutable bool indexed_ = false;
};

}  // namespace drav
