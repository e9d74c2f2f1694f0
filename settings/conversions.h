// The three conversions of value texts: integer, 32-bit float, Boolean.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drav {

// The process-wide conversion settings; every settings read sets them and they stay.
struct ConversionSettings {
  char16_t DecimalSeparator = u'.';
  std::vector<std::u16string> TrueWords;
  std::vector<std::u16string> FalseWords;
};
extern ConversionSettings FormatSettings;

// Sets the decimal separator to "." and the words to "True", "1" / "False", "0".
void SetConversionSettings();

std::optional<std::int32_t> TextToInt(std::u16string_view text);
std::optional<float> TextToFloat(std::u16string_view text);
std::optional<bool> TextToBool(std::u16string_view text);

}  // namespace drav
