// Reads level-keyed sections into breakpoint tables: one entry per accepted line, stably sorted by level.
#include "settings/breakpoint_tables.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/conversions.h"

namespace drav {
namespace {

inline constexpr std::int32_t EnergyFirstLevel = 2;
inline constexpr std::int32_t MultFirstLevel = 1;
inline constexpr std::int32_t TableLastLevel = 10000;
inline constexpr std::int32_t PointsMax = 10000;
inline constexpr float MultiplierMax = 10000.0f;

inline constexpr char16_t PointsMessageText[] = u" is not a correct Points value for [";
inline constexpr char16_t MultiplierMessageText[] = u" is not a correct Multiplier value for [";
inline constexpr char16_t MessageEnd[] = u"].";

std::optional<std::int32_t> ReadLevel(ReadContext& ctx, std::size_t line, std::int32_t firstLevel) {
  const std::optional<std::int32_t> level = TextToInt(ctx.Buffer.GetName(line));
  if (!level || *level < firstLevel || *level > TableLastLevel) return std::nullopt;
  return level;
}

// Walks every line of the selected section: a bad level gets the Level message, a value text that
// convertValue refuses gets valueMessage. Returns the accepted entries, sorted stably by Level.
template <class Entry, class ConvertValue>
std::vector<Entry> ReadLevelLines(ReadContext& ctx, std::u16string_view section, std::int32_t firstLevel,
                                  const char16_t* valueMessage, ConvertValue convertValue) {
  const std::size_t count = ctx.Buffer.Count();
  std::vector<Entry> entries(count);
  std::size_t accepted = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<std::int32_t> level = ReadLevel(ctx, i, firstLevel);
    if (!level) {
      ReportLineError(ctx, i, LevelMessageText, section);
      continue;
    }
    const auto value = convertValue(ctx.Buffer.GetValueFromIndex(i));
    if (!value) {
      ReportLineError(ctx, i, valueMessage, section);
      continue;
    }
    entries[accepted++] = Entry{static_cast<std::uint16_t>(*level), *value};
  }
  entries.resize(accepted);
  // Equal levels keep the order of their lines: the lookups take the first at that level, the last above it.
  const auto byLevel = [](const Entry& a, const Entry& b) { return a.Level < b.Level; };
  if (!std::is_sorted(entries.begin(), entries.end(), byLevel))
    std::stable_sort(entries.begin(), entries.end(), byLevel);
  return entries;
}

}  // namespace

void ReportLineError(ReadContext& ctx, std::size_t line, std::u16string_view fixedText, std::u16string_view section) {
  std::u16string text = ctx.Buffer.Get(line);
  text += fixedText;
  text += section;
  text += MessageEnd;
  ctx.ReportError(text);
}

void ReadEnergyTable(ReadContext& ctx, std::u16string_view section, TEnergyTable& table, bool asFloat) {
  ctx.Select(section);
  table = ReadLevelLines<TEnergyAtLevelUp>(
      ctx, section, EnergyFirstLevel, PointsMessageText, [](std::u16string_view text) -> std::optional<std::uint32_t> {
        const std::optional<std::int32_t> points = TextToInt(text);
        if (!points || *points < 0 || *points > PointsMax) return std::nullopt;
        return static_cast<std::uint32_t>(*points);
      });
  if (asFloat) {
    // Exact for every whole number 0..10000.
    for (TEnergyAtLevelUp& entry : table)
      entry.Points = std::bit_cast<std::uint32_t>(static_cast<float>(static_cast<std::int32_t>(entry.Points)));
  }
}

void ReadMultTable(ReadContext& ctx, std::u16string_view section, TMultTable& table) {
  ctx.Select(section);
  table = ReadLevelLines<TMult>(ctx, section, MultFirstLevel, MultiplierMessageText,
                                [](std::u16string_view text) -> std::optional<float> {
                                  const std::optional<float> multiplier = TextToFloat(text);
                                  // Compared on the value already rounded to 32 bits.
                                  if (!multiplier || !(*multiplier >= 0.0f && *multiplier <= MultiplierMax))
                                    return std::nullopt;
                                  return multiplier;
                                });
}

}  // namespace drav
