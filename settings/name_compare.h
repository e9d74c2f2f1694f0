// Letter-case-blind comparison and hashing of section and key names (ASCII letters folded).
#pragma once

#include <cstddef>
#include <string_view>

namespace drav {

// Every name the plugin looks up is ASCII, so folding A-Z is enough; other letters compare exactly.
constexpr char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

constexpr bool NamesEqual(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// FNV-1a over the folded code units.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::u16string_view name) const {
    std::size_t hash = static_cast<std::size_t>(2166136261u);
    for (char16_t c : name) {
      hash ^= FoldAscii(c);
      hash *= static_cast<std::size_t>(16777619u);
    }
    return hash;
  }
};

struct NameEqual {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const { return NamesEqual(a, b); }
};

}  // namespace drav
