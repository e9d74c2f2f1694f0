// Reads PerksAtLevelUp into PerkTable: validation, then the levels with lines, then the rest up to 10000.
#include "settings/perk_table.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "settings/breakpoint_tables.h"
#include "settings/conversions.h"
#include "settings/setting_names.h"
#include "settings/settings_vars.h"

namespace drav {
namespace {

inline constexpr float PerksMax = 255.0f;
inline constexpr char16_t PerksMessageText[] = u" is not a correct Perks value for [";

std::optional<float> ToPerks(std::u16string_view text) {
  const std::optional<float> perks = TextToFloat(text);
  if (!perks || !(*perks >= 0.0f && *perks <= PerksMax)) return std::nullopt;
  return perks;
}

float& PerksOfLevel(int level) { return PerkTable[static_cast<std::size_t>(level - PerkFirstLevel)]; }

// The level in plain decimal digits: no sign, no leading zero.
std::u16string DecimalKey(int level) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, level).ptr;
  return std::u16string(digits, end);
}

// Validates every line with its message; returns the highest level of a valid line, 1 when none.
int ValidateLines(ReadContext& ctx) {
  int highest = 1;
  for (std::size_t i = 0; i < ctx.Buffer.Count(); ++i) {
    const std::optional<std::int32_t> level = TextToInt(ctx.Buffer.GetName(i));
    if (!level || *level < PerkFirstLevel || *level > PerkLastLevel) {
      ReportLineError(ctx, i, LevelMessageText, names::PerksAtLevelUp);
      continue;
    }
    if (!ToPerks(ctx.Buffer.GetValueFromIndex(i))) {
      ReportLineError(ctx, i, PerksMessageText, names::PerksAtLevelUp);
      continue;
    }
    if (*level > highest) highest = *level;
  }
  return highest;
}

}  // namespace

void ReadPerkTable(ReadContext& ctx) {
  ctx.Select(names::PerksAtLevelUp);
  const int highest = ValidateLines(ctx);

  float pointsInForce = 1.0f;
  float carry = 0.0f;  // the fraction carried to the next level

  // Levels up to the highest valid line: each sum is rounded to a 32-bit float, its fraction is then exact.
  for (int level = PerkFirstLevel; level <= highest; ++level) {
    const long line = ctx.Buffer.IndexOfName(DecimalKey(level));
    const std::optional<float> perks =
        line >= 0 ? ToPerks(ctx.Buffer.GetValueFromIndex(static_cast<std::size_t>(line))) : std::nullopt;
    if (perks) pointsInForce = *perks;
    const float sum = pointsInForce + carry;
    const float whole = std::trunc(sum);
    PerksOfLevel(level) = whole;
    carry = sum - whole;
  }

  // The remaining levels: the sum is kept in double precision, only the carry is rounded to a 32-bit float.
  for (int level = highest + 1; level <= PerkLastLevel; ++level) {
    const double sum = static_cast<double>(pointsInForce) + static_cast<double>(carry);
    const double whole = std::trunc(sum);
    PerksOfLevel(level) = static_cast<float>(whole);
    carry = static_cast<float>(sum - whole);
  }
}

}  // namespace drav
