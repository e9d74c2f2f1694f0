// Reads the per-skill settings: caps, formula caps, and the heads and tables of the two multiplier settings.
#include "settings/skill_settings.h"

#include <string>

#include "settings/breakpoint_tables.h"
#include "settings/key_readers.h"
#include "settings/setting_names.h"
#include "settings/skill_table.h"

namespace drav {
namespace {

// Fills the per-skill arrays by walking SkillTable and joining a prefix and the row's suffix into
// each key. Reading follows the table's order, while storage follows StatId through SkillIndex. A
// multiplier setting takes its switch and base multipliers from the head section, then one table
// per skill from that skill's own section.
inline constexpr std::int32_t DefaultSkillCap = 100;
inline constexpr float DefaultBaseMult = 1.0f;
inline constexpr bool DefaultUsePCLevel = false;

std::u16string SkillKey(const char16_t* prefix, const SkillRow& row) { return std::u16string(prefix) + row.Suffix; }

}  // namespace

void ReadSkillCaps(ReadContext& ctx, std::u16string_view section, TSkillFloats& caps) {
  ctx.Select(section);
  // Alteration is read first, yet its StatId 18 puts it at element 12.
  for (const SkillRow& row : SkillTable)
    caps[SkillIndex(row.StatId)] =
        static_cast<float>(ReadIntKey(ctx, SkillKey(names::CapKeyPrefix, row), DefaultSkillCap));
}

void ReadSkillTableHead(ReadContext& ctx, std::u16string_view section, TSkillTableEx& table) {
  ctx.Select(section);
  table.UsePCLevel = ReadBoolKey(ctx, names::UsePCLevelNotBaseSkillLevel, DefaultUsePCLevel);
  for (const SkillRow& row : SkillTable)
    table.BaseMults[SkillIndex(row.StatId)] =
        ReadFloatKey(ctx, SkillKey(names::BaseMultKeyPrefix, row), DefaultBaseMult);
}

void ReadSkillMultSettings(ReadContext& ctx, std::u16string_view head, TSkillTableEx& table) {
  ReadSkillTableHead(ctx, head, table);
  for (const SkillRow& row : SkillTable) {
    std::u16string section(head);
    // Head "SkillExpGainMults" and suffix "Block" give "SkillExpGainMults\Block", whose table
    // lands at element 3 (StatId 9 - 6).
    section += names::SkillSectionSeparator;
    section += row.Suffix;
    ReadMultTable(ctx, section, table.Tables[SkillIndex(row.StatId)]);
  }
}

}  // namespace drav
