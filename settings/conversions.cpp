// Value texts to integers, 32-bit floats and Booleans: the syntax is checked here, std::from_chars converts.
#include "settings/conversions.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <string>

#include "settings/name_compare.h"

namespace drav {

ConversionSettings FormatSettings;

void SetConversionSettings() {
  FormatSettings.DecimalSeparator = u'.';
  FormatSettings.TrueWords = {u"True", u"1"};
  FormatSettings.FalseWords = {u"False", u"0"};  // "1" and "0" read as numbers first
}

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(char16_t c) { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// A decimal number by the float syntax:
//   [ "+" | "-" ] digits [ separator digits ] [ ( "E" | "e" ) [ "+" | "-" ] digits ]
// with at least one digit or the separator after the sign; every digit run may be empty (a lone
// separator is 0, an exponent mark without digits is exponent 0).
struct DecimalNumber {
  bool Negative = false;
  std::u16string_view Digits;    // integer digits, then fraction digits, as written
  std::size_t IntegerCount = 0;  // how many of Digits stand before the separator
  bool ExponentNegative = false;
  std::u16string_view ExponentDigits;
};

bool ParseDecimal(std::u16string_view text, DecimalNumber& number, std::u16string& digitsBuffer) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == u'+' || text[i] == u'-')) number.Negative = text[i++] == u'-';
  const std::size_t integerBegin = i;
  while (i < n && IsDigit(text[i])) ++i;
  const std::u16string_view integer = text.substr(integerBegin, i - integerBegin);
  std::u16string_view fraction;
  bool separator = false;
  if (i < n && text[i] == FormatSettings.DecimalSeparator) {
    separator = true;
    const std::size_t fractionBegin = ++i;
    while (i < n && IsDigit(text[i])) ++i;
    fraction = text.substr(fractionBegin, i - fractionBegin);
  }
  if (integer.empty() && !separator) return false;
  if (i < n && (text[i] == u'E' || text[i] == u'e')) {
    ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) number.ExponentNegative = text[i++] == u'-';
    const std::size_t exponentBegin = i;
    while (i < n && IsDigit(text[i])) ++i;
    number.ExponentDigits = text.substr(exponentBegin, i - exponentBegin);
  }
  if (i != n) return false;
  number.IntegerCount = integer.size();
  if (fraction.empty()) {
    number.Digits = integer;
  } else {
    digitsBuffer.assign(integer).append(fraction);
    number.Digits = digitsBuffer;
  }
  return true;
}

bool IsZero(const DecimalNumber& number) { return number.Digits.find_first_not_of(u'0') == std::u16string_view::npos; }

// The exponent's value, saturated far beyond any float's range.
long long ExponentValue(const DecimalNumber& number) {
  constexpr long long Saturation = 1'000'000'000;
  long long value = 0;
  for (char16_t c : number.ExponentDigits) {
    value = value * 10 + (c - u'0');
    if (value > Saturation) {
      value = Saturation;
      break;
    }
  }
  return number.ExponentNegative ? -value : value;
}

template <class Int>
std::optional<Int> FromChars(std::u16string_view digits, int base) {
  char narrow[16];
  if (digits.size() > sizeof narrow) return std::nullopt;
  for (std::size_t i = 0; i < digits.size(); ++i) narrow[i] = static_cast<char>(digits[i]);
  Int value{};
  const auto [end, error] = std::from_chars(narrow, narrow + digits.size(), value, base);
  if (error != std::errc{} || end != narrow + digits.size()) return std::nullopt;
  return value;
}

std::u16string_view DropLeadingZeros(std::u16string_view digits) {
  const std::size_t first = digits.find_first_not_of(u'0');
  return first == std::u16string_view::npos ? digits.substr(digits.size()) : digits.substr(first);
}

}  // namespace

// [ "+" | "-" ] ( digits | ( "$" | "x" | "X" | "0x" | "0X" ) hex-digits ), nothing else.
std::optional<std::int32_t> TextToInt(std::u16string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::u16string_view rest = text.substr(i);
  bool hex = false;
  if (!rest.empty() && (rest[0] == u'$' || rest[0] == u'x' || rest[0] == u'X')) {
    hex = true;
    rest.remove_prefix(1);
  } else if (rest.size() >= 2 && rest[0] == u'0' && (rest[1] == u'x' || rest[1] == u'X')) {
    hex = true;
    rest.remove_prefix(2);
  }
  if (rest.empty()) return std::nullopt;
  for (char16_t c : rest)
    if (hex ? !IsHexDigit(c) : !IsDigit(c)) return std::nullopt;
  const std::u16string_view significant = DropLeadingZeros(rest);
  if (significant.empty()) return 0;

  if (hex) {
    // Any 32 bits, read as a signed number; the negation wraps ($80000000 stays the lowest value).
    const std::optional<std::uint32_t> bits = FromChars<std::uint32_t>(significant, 16);
    if (!bits) return std::nullopt;
    return static_cast<std::int32_t>(negative ? 0u - *bits : *bits);
  }
  const std::optional<std::int64_t> magnitude = FromChars<std::int64_t>(significant, 10);
  if (!magnitude) return std::nullopt;
  const std::int64_t value = negative ? -*magnitude : *magnitude;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<float> TextToFloat(std::u16string_view text) {
  DecimalNumber number;
  std::u16string digitsBuffer;
  if (!ParseDecimal(text, number, digitsBuffer)) return std::nullopt;
  const float zero = number.Negative ? -0.0f : 0.0f;
  if (IsZero(number)) return zero;

  // Normalise to "d.ddd" "e" power with the first significant digit in front, so that from_chars
  // never sees a giant exponent; the digits themselves are all kept, for correct rounding.
  const std::size_t first = number.Digits.find_first_not_of(u'0');
  std::size_t last = number.Digits.find_last_not_of(u'0');
  const long long power =
      static_cast<long long>(number.IntegerCount) - 1 - static_cast<long long>(first) + ExponentValue(number);
  // Far outside the float range: 3.4e38 is the largest, 1.4e-45 the smallest non-zero magnitude.
  constexpr long long HighestPower = 40;
  constexpr long long LowestPower = -50;
  if (power > HighestPower) return std::nullopt;
  if (power < LowestPower) return zero;

  std::string narrow;
  narrow.reserve(last - first + 16);
  if (number.Negative) narrow.push_back('-');
  narrow.push_back(static_cast<char>(number.Digits[first]));
  if (last > first) {
    narrow.push_back('.');
    for (std::size_t k = first + 1; k <= last; ++k) narrow.push_back(static_cast<char>(number.Digits[k]));
  }
  narrow.push_back('e');
  narrow += std::to_string(power);

  float value = 0.0f;
  const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Past the largest float, or below half the smallest one: the power tells which.
    if (power >= 0) return std::nullopt;
    return zero;
  }
  if (error != std::errc{} || end != narrow.data() + narrow.size()) return std::nullopt;
  return value;
}

std::optional<bool> TextToBool(std::u16string_view text) {
  DecimalNumber number;
  std::u16string digitsBuffer;
  if (ParseDecimal(text, number, digitsBuffer)) return !IsZero(number);  // exact: not rounded, no range
  for (std::u16string_view word : FormatSettings.TrueWords)
    if (!word.empty() && NamesEqual(text, word)) return true;
  for (std::u16string_view word : FormatSettings.FalseWords)
    if (!word.empty() && NamesEqual(text, word)) return false;
  return std::nullopt;
}

}  // namespace drav
