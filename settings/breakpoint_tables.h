// Readers of the breakpoint tables: the six level-up sections and the per-skill multiplier sections.
#pragma once

#include <cstddef>
#include <string_view>

#include "settings/read_context.h"
#include "settings/settings_vars.h"

namespace drav {

// Levels 2..10000, points 0..10000; with asFloat the points are held as 32-bit floats.
void ReadEnergyTable(ReadContext& ctx, std::u16string_view section, TEnergyTable& table, bool asFloat);
// Levels 1..10000, multipliers 0.0..10000.0.
void ReadMultTable(ReadContext& ctx, std::u16string_view section, TMultTable& table);

// The fixed text of the message about a line whose level is invalid, in every level-keyed section.
inline constexpr char16_t LevelMessageText[] = u" is not a correct Level value for [";
// Reports line i of the selected section: the whole line, fixedText, the section name and "].".
void ReportLineError(ReadContext& ctx, std::size_t line, std::u16string_view fixedText, std::u16string_view section);

}  // namespace drav
