// Reader of PerksAtLevelUp into PerkTable.
#pragma once

#include "settings/read_context.h"

namespace drav {

void ReadPerkTable(ReadContext& ctx);

}  // namespace drav
