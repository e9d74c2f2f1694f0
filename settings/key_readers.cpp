// Key readers: look the key up in the selected section, convert, check the range, report an invalid text.
#include "settings/key_readers.h"

#include <optional>
#include <string>

#include "settings/conversions.h"

namespace drav {

namespace {

constexpr std::int32_t IntMin = 0;
constexpr std::int32_t IntMax = 10000;
constexpr float FloatMin = 0.0f;
constexpr float FloatMax = 10000.0f;
constexpr char16_t InvalidValueText[] = u" is not a valid value for ";

// Value text, " is not a valid value for ", key, ".".
void ReportInvalidValue(ReadContext& ctx, std::u16string_view value, std::u16string_view key) {
  std::u16string text(value);
  text += InvalidValueText;
  text += key;
  text += u'.';
  ctx.ReportError(text);
}

// Finds key; converts its value with convert, which yields nothing for an invalid or out-of-range text.
template <class T, class Convert>
T ReadKey(ReadContext& ctx, std::u16string_view key, T def, Convert convert) {
  const long index = ctx.Buffer.IndexOfName(key);
  if (index < 0) return def;
  const std::u16string_view value = ctx.Buffer.GetValueFromIndex(static_cast<std::size_t>(index));
  const std::optional<T> converted = convert(value);
  if (converted) return *converted;
  ReportInvalidValue(ctx, value, key);
  return def;
}

}  // namespace

std::int32_t ReadIntKey(ReadContext& ctx, std::u16string_view key, std::int32_t def) {
  return ReadKey<std::int32_t>(ctx, key, def, [](std::u16string_view text) -> std::optional<std::int32_t> {
    const std::optional<std::int32_t> value = TextToInt(text);
    if (!value || *value < IntMin || *value > IntMax) return std::nullopt;
    return value;
  });
}

float ReadFloatKey(ReadContext& ctx, std::u16string_view key, float def) {
  return ReadKey<float>(ctx, key, def, [](std::u16string_view text) -> std::optional<float> {
    const std::optional<float> value = TextToFloat(text);  // already rounded to 32 bits
    if (!value || !(*value >= FloatMin && *value <= FloatMax)) return std::nullopt;
    return value;
  });
}

std::uint8_t ReadBoolKey(ReadContext& ctx, std::u16string_view key, bool def) {
  return ReadKey<std::uint8_t>(ctx, key, def ? 1 : 0, [](std::u16string_view text) -> std::optional<std::uint8_t> {
    const std::optional<bool> value = TextToBool(text);
    if (!value) return std::nullopt;
    return *value ? 1 : 0;
  });
}

}  // namespace drav
