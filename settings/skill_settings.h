// Readers of the per-skill settings: caps, formula caps and the two multiplier settings.
#pragma once

#include <string_view>

#include "settings/read_context.h"
#include "settings/settings_vars.h"

namespace drav {

// "i" + suffix for every skill, default 100.
void ReadSkillCaps(ReadContext& ctx, std::u16string_view section, TSkillFloats& caps);
// bUsePCLevelNotBaseSkillLevel and "f" + suffix for every skill, default 1.0; Tables untouched.
void ReadSkillTableHead(ReadContext& ctx, std::u16string_view section, TSkillTableEx& table);
// The head section, then head + "\" + suffix for every skill into Tables.
void ReadSkillMultSettings(ReadContext& ctx, std::u16string_view head, TSkillTableEx& table);

}  // namespace drav
