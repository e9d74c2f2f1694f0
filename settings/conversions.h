// The three conversions of value texts: integer, 32-bit float, Boolean.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace drav {

// The process-wide conversion settings; every settings read sets them and they stay. The word lists
// hold up to two words each (an empty entry is no word); they are empty until the first read.
struct ConversionSettings {
  char16_t DecimalSeparator = u'.';
  std::array<std::u16string_view, 2> TrueWords{};
  std::array<std::u16string_view, 2> FalseWords{};
};
extern ConversionSettings FormatSettings;

// Sets the decimal separator to "." and the words to "True", "1" / "False", "0".
void SetConversionSettings();

std::optional<std::int32_t> TextToInt(std::u16string_view text);
std::optional<float> TextToFloat(std::u16string_view text);
std::optional<bool> TextToBool(std::u16string_view text);

}  // namespace drav
