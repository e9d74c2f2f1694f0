// Chooses the game sites for the running game version: from the table, or by the signature scan.
#pragma once

#include <cstdint>

#include "sites/site_table.h"

namespace drav {

// Known version: the table's sites. Otherwise, with bAutoUpdate on, the scan of the code section.
bool SelectGameSites(std::uint32_t gameVersion);

// Sets all eleven game sites to the given addresses.
void SetGameSites(const SiteAddresses& sites);

}  // namespace drav
