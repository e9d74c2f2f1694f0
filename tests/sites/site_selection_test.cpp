// SelectGameSites: a known version's sites from the table, an unlisted one refused without the
// auto-update.
#include <gtest/gtest.h>

#include <array>

#include "settings/settings_vars.h"
#include "sites/game_sites.h"
#include "sites/site_selection.h"
#include "sites/site_table.h"
#include "tests/sites/site_variables.h"

namespace sitestest {
namespace {

// Runs the site lookup for each table entry and for versions expected to be refused, then compares
// the process-wide site variables with the expected values. Each case zeroes those variables
// first, because they keep whatever an earlier call stored.
TEST(SelectGameSites, KnownVersionTakesItsTableEntryWhateverTheAutoUpdate) {
  for (const drav::SiteTableEntry& entry : drav::SiteTable)
    for (std::uint8_t autoUpdate : {0, 1}) {
      SCOPED_TRACE(entry.GameVersion);
      ClearSites();
      drav::bAutoUpdate = autoUpdate;
      EXPECT_TRUE(drav::SelectGameSites(entry.GameVersion));
      EXPECT_EQ(CurrentSites(), SitesOf(entry.Sites));
      // A zero in the table would match on both sides of the comparison above, so it is ruled out
      // separately.
      for (std::uint32_t site : CurrentSites()) EXPECT_NE(site, 0u);
    }
}

TEST(SelectGameSites, UnlistedVersionWithoutAutoUpdateIsRefused) {
  drav::bAutoUpdate = 0;
  for (std::uint32_t version : {0x051A0001u, 0x09200001u, 0x00000000u, 0xFFFFFFFFu}) {
    ClearSites();
    EXPECT_FALSE(drav::SelectGameSites(version));
    // SiteValues{} is all zeros, so a refusal that had stored even one nonzero site fails here.
    EXPECT_EQ(CurrentSites(), (SiteValues{}));
  }
}

}  // namespace
}  // namespace sitestest
