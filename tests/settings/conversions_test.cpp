// The three conversions of value texts and the process-wide conversion settings.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "settings/conversions.h"
#include "tests/settings/fake_settings_host.h"

namespace drav {
namespace {

using testing::Utf8;

// Runs TextToInt, TextToFloat and TextToBool over tables of texts and expected results, where
// std::nullopt stands for a text that is rejected. The conversions depend on the process-wide
// FormatSettings, so the fixture calls SetConversionSettings before and after each test; a test
// may therefore change the separator or the words without disturbing the next one. The table loops
// use EXPECT and print the text, so one run shows each failing entry.
class Conversions : public ::testing::Test {
 protected:
  void SetUp() override { SetConversionSettings(); }
  void TearDown() override { SetConversionSettings(); }
};

TEST_F(Conversions, Integers) {
  constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
  // Decimal texts are held to the signed range, hexadecimal ones to 32 bits: $FFFFFFFF is the bit
  // pattern of -1, and a minus negates it modulo 2^32, so -$FFFFFFFF is 1 and -$80000000 stays
  // Min. Leading zeros do not count towards the width, which is why $0000000000FFFFFFFF passes and
  // $100000000 does not. One sign may stand before the prefix, none after it.
  const std::vector<std::pair<std::u16string, std::optional<std::int32_t>>> cases{
      {u"0", 0}, {u"3", 3}, {u"+3", 3}, {u"03", 3}, {u"-5", -5}, {u"-0", 0}, {u"+0", 0},
      {u"0000000000000000000000003", 3}, {u"10000", 10000},
      {u"2147483647", Max}, {u"-2147483648", Min}, {u"2147483648", std::nullopt}, {u"-2147483649", std::nullopt},
      {u"99999999999999999999", std::nullopt},
      {u"$3", 3}, {u"x3", 3}, {u"X3", 3}, {u"0x3", 3}, {u"0X3", 3}, {u"+$3", 3}, {u"-x10", -16},
      {u"$ff", 255}, {u"$FF", 255}, {u"$aBcD", 0xABCD}, {u"$0", 0}, {u"0x0", 0}, {u"$000000001", 1},
      {u"$7FFFFFFF", Max}, {u"$80000000", Min}, {u"$FFFFFFFF", -1}, {u"$ffffffff", -1},
      {u"-$1", -1}, {u"-$FFFFFFFF", 1}, {u"-$80000000", Min}, {u"$100000000", std::nullopt},
      {u"$0000000000FFFFFFFF", -1},
      {u"", std::nullopt}, {u"+", std::nullopt}, {u"-", std::nullopt}, {u"$", std::nullopt},
      {u"x", std::nullopt}, {u"0x", std::nullopt}, {u"-0x", std::nullopt}, {u"3.0", std::nullopt},
      {u"1e3", std::nullopt}, {u" 3", std::nullopt}, {u"3 ", std::nullopt}, {u"1,000", std::nullopt},
      {u"1 000", std::nullopt}, {u"0x-1", std::nullopt}, {u"$+1", std::nullopt}, {u"+-1", std::nullopt},
      {u"--1", std::nullopt}, {u"$G", std::nullopt}, {u"3a", std::nullopt}, {u"0b1", std::nullopt},
      {u"$ 1", std::nullopt}, {u"00x3", std::nullopt}, {u"0x0x3", std::nullopt}, {u"$$1", std::nullopt},
      {u"\u0663", std::nullopt}, {u"\uFF13", std::nullopt}, {u"h3", std::nullopt}, {u"3h", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(TextToInt(text), expected) << Utf8(text);
}

// Exact comparison: the bits, so that -0.0 and 0.0 differ and no tolerance hides a rounding fault.
std::optional<std::uint32_t> Bits(std::optional<float> value) {
  // A rejected text stays std::nullopt and so cannot compare equal to 0.0f, whose bits are 0.
  if (!value) return std::nullopt;
  return std::bit_cast<std::uint32_t>(*value);
}

TEST_F(Conversions, Floats) {
  // This is 1 + 2^-23, so the midpoint between it and 1 is 1 + 2^-24, the
  // 1.000000059604644775390625 of the table.
  const float after1 = std::nextafter(1.0f, 2.0f);
  // The smallest float above zero is 2^-149, about 1.4e-45. 1e-45 is more than half of it and
  // rounds up to it, while 1e-46 rounds to a zero that keeps its sign.
  const float tiniest = std::numeric_limits<float>::denorm_min();
  // Too small gives zero, too large gives no value. The limit is the midpoint between FLT_MAX and
  // 2^128: the 39-digit entry is one below it and still rounds down, 3.40282357e38 lies above it.
  // Near 10000 floats are 0.0009765625 apart, so 10000.0004 falls below the midpoint
  // 10000.00048828125 and 10000.0005 above it. An exponent without digits is ignored, and a lone
  // point counts as zero.
  const std::vector<std::pair<std::u16string, std::optional<float>>> cases{
      {u"1", 1.0f}, {u"1.5", 1.5f}, {u"-1.5", -1.5f}, {u"+2", 2.0f}, {u".5", 0.5f}, {u"5.", 5.0f},
      {u"0", 0.0f}, {u"-0", -0.0f}, {u".", 0.0f}, {u"-.", -0.0f}, {u"+.", 0.0f}, {u"007.25", 7.25f},
      {u"1e3", 1000.0f}, {u"1E3", 1000.0f}, {u"1e+3", 1000.0f}, {u"1e-3", 0.001f}, {u"1.5e2", 150.0f},
      {u".5e1", 5.0f}, {u"5.e1", 50.0f}, {u".e5", 0.0f}, {u"1e", 1.0f}, {u"1e+", 1.0f}, {u"1e-", 1.0f},
      {u"2.5E", 2.5f}, {u"1e0003", 1000.0f},
      {u"0.1", 0.1f}, {u"10000.0004", 10000.0f}, {u"10000.0005", 10000.0009765625f},
      {u"16777217", 16777216.0f},                                    // a tie, to even
      {u"1.000000059604644775390625", 1.0f},                         // exactly half an ulp above 1: to even
      {u"1.000000059604644775390625000000000000001", after1},        // just above the tie: a double would hide it
      {u"3.4028235e38", FLT_MAX}, {u"340282356779733661637539395458142568447", FLT_MAX},
      {u"1e-45", tiniest}, {u"1e-46", 0.0f}, {u"-1e-46", -0.0f}, {u"1e-99999999999999999999", 0.0f},
      {u"0.0000000000000000000000000000000000000000000000000000000001", 0.0f},
      {u"0e999999999999999999", 0.0f}, {u"000.000e-5", 0.0f},
      {u"0.00000000000000000000000000000000000000000000000000000000000000001e65", 1.0f},
      {u"100000000000000000000000000000000000000000000000000000000000e-58", 10.0f},
      {u"3.40282357e38", std::nullopt}, {u"1e39", std::nullopt}, {u"-1e39", std::nullopt},
      {u"1e99999999999999999999", std::nullopt},
      {u"", std::nullopt}, {u"+", std::nullopt}, {u"-", std::nullopt}, {u"e3", std::nullopt},
      {u"+e3", std::nullopt}, {u"1,5", std::nullopt}, {u"1.5.5", std::nullopt}, {u"..", std::nullopt},
      {u"inf", std::nullopt}, {u"INF", std::nullopt}, {u"nan", std::nullopt}, {u"infinity", std::nullopt},
      {u"0x1p3", std::nullopt}, {u"$10", std::nullopt}, {u"1e3.5", std::nullopt}, {u" 1", std::nullopt},
      {u"1 ", std::nullopt}, {u"1e3e3", std::nullopt}, {u"--1", std::nullopt}, {u"1d3", std::nullopt},
      {u"1f", std::nullopt}, {u"1e--3", std::nullopt}, {u"1,000.5", std::nullopt}, {u"\u0661", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Bits(TextToFloat(text)), Bits(expected)) << Utf8(text);
}

TEST_F(Conversions, FloatsUseTheProcessWideDecimalSeparator) {
  FormatSettings.DecimalSeparator = u',';
  EXPECT_EQ(TextToFloat(u"1,5"), 1.5f);
  // The comma replaces the point instead of joining it, so only one of the two is accepted at a
  // time.
  EXPECT_EQ(TextToFloat(u"1.5"), std::nullopt);
  SetConversionSettings();
  EXPECT_EQ(TextToFloat(u"1,5"), std::nullopt);
  EXPECT_EQ(TextToFloat(u"1.5"), 1.5f);
}

TEST_F(Conversions, Booleans) {
  // Numbers are judged by their digits, not by a rounded value: 1e400 would overflow a float and
  // 1e-400 would round to zero, yet both are true because a digit before the exponent is not 0.
  // Hexadecimal texts are no numbers here, although TextToInt accepts them.
  const std::vector<std::pair<std::u16string, std::optional<bool>>> cases{
      {u"1", true}, {u"2", true}, {u"-1", true}, {u"0.5", true}, {u".5", true}, {u"+7e-3", true},
      {u"1e400", true}, {u"1e-400", true}, {u"99999999999999999999999999999999999999999999", true},
      {u"TRUE", true}, {u"true", true}, {u"True", true}, {u"tRuE", true},
      {u"0", false}, {u"0.0", false}, {u"-0", false}, {u".", false}, {u"-.", false}, {u"0e999999", false},
      {u"00.000e-99999999999999", false}, {u"FALSE", false}, {u"false", false}, {u"fAlSe", false},
      {u"", std::nullopt}, {u"yes", std::nullopt}, {u"no", std::nullopt}, {u"on", std::nullopt},
      {u"off", std::nullopt}, {u"truee", std::nullopt}, {u" true", std::nullopt}, {u"t", std::nullopt},
      {u"1 ; on", std::nullopt}, {u"1,5", std::nullopt}, {u"inf", std::nullopt}, {u"nan", std::nullopt},
      {u"$1", std::nullopt}, {u"0x1", std::nullopt}, {u"e1", std::nullopt}, {u"-", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(TextToBool(text), expected) << Utf8(text);
}

TEST_F(Conversions, BooleanWordsComeFromTheConversionSettings) {
  FormatSettings.TrueWords = {u"Yes", u""};
  // Giving True to the false words shows that the words are looked up in these lists and not built
  // in.
  FormatSettings.FalseWords = {u"No", u"True"};
  EXPECT_EQ(TextToBool(u"yes"), true);
  EXPECT_EQ(TextToBool(u"no"), false);
  EXPECT_EQ(TextToBool(u"true"), false);  // the false words decide it here
  // False is now in neither list, and it is no number either, so nothing is left to decide it.
  EXPECT_EQ(TextToBool(u"false"), std::nullopt);
  EXPECT_EQ(TextToBool(u"3"), true);  // numbers first, whatever the words
  FormatSettings.TrueWords = {};
  FormatSettings.FalseWords = {};  // as at load: an empty entry is no word
  EXPECT_EQ(TextToBool(u""), std::nullopt);
  EXPECT_EQ(TextToBool(u"true"), std::nullopt);
  EXPECT_EQ(TextToBool(u"0"), false);
}

TEST_F(Conversions, SetConversionSettingsFixesSeparatorAndWords) {
  // Each field is first moved off its fixed value, otherwise the checks below would pass on what
  // SetUp left behind.
  FormatSettings.DecimalSeparator = u',';
  FormatSettings.TrueWords = {u"Yes", u""};
  FormatSettings.FalseWords = {};
  SetConversionSettings();
  EXPECT_EQ(FormatSettings.DecimalSeparator, u'.');
  EXPECT_EQ(FormatSettings.TrueWords, (std::array<std::u16string_view, 2>{u"True", u"1"}));
  EXPECT_EQ(FormatSettings.FalseWords, (std::array<std::u16string_view, 2>{u"False", u"0"}));
}

TEST_F(Conversions, VeryLongTexts) {
  const std::u16string zeros(100000, u'0');
  EXPECT_EQ(TextToInt(zeros + u"7"), 7);
  EXPECT_EQ(TextToInt(u"$" + zeros + u"7"), 7);
  // As a float this text underflows to 0, yet the last line of the test expects the same text to
  // be true as a boolean.
  EXPECT_EQ(TextToFloat(u"0." + zeros + u"1"), 0.0f);
  EXPECT_EQ(TextToFloat(u"1" + zeros), std::nullopt);
  EXPECT_EQ(TextToFloat(u"1." + zeros + u"1"), 1.0f);
  // The digits alone exceed the float range and the exponent alone would underflow; only taken
  // together do they give exactly 1.
  EXPECT_EQ(TextToFloat(u"1" + zeros + u"e-100000"), 1.0f);
  EXPECT_EQ(TextToBool(u"0." + zeros + u"1"), true);
}

}  // namespace
}  // namespace drav
