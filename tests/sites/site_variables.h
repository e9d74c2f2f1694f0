// The eleven game-site variables of plugin_core as one array, for white-box tests.
#pragma once

#include <array>
#include <cstdint>

#include "sites/game_sites.h"
#include "sites/site_table.h"

namespace sitestest {

using SiteValues = std::array<std::uint32_t, 11>;  // in the order of SiteAddresses

// Lets tests treat the plugin's separate site variables as one array: pointers to them, a snapshot
// of their values, the same layout built from a table entry, and a reset to zero. Comparisons go
// position by position, so the pointer list and SitesOf must keep the same order.
inline std::array<std::uint32_t*, 11> SiteVariables() {
  return {&drav::AwardSkillXpSite, &drav::RaiseSkillLevelsSite, &drav::XpForwarderSite, &drav::FormulaClampSite,
          &drav::SkillMaxTestSite, &drav::PerkAwardSite,        &drav::LevelUpGainsSite, &drav::EnchantMagnitudeSite,
          &drav::EnchantChargesSite, &drav::ActorLevelFn,       &drav::StatGetterSite};
}

inline SiteValues SitesOf(const drav::SiteAddresses& s) {
  return {s.AwardSkillXp, s.RaiseSkillLevels, s.XpForwarder, s.FormulaClamp, s.SkillMaxTest, s.PerkAward,
          s.LevelUpGains, s.EnchantMagnitude, s.EnchantCharges, s.ActorLevel, s.StatGetter};
}

inline SiteValues CurrentSites() {
  SiteValues sites{};
  const auto variables = SiteVariables();
  for (std::size_t i = 0; i < sites.size(); ++i) sites[i] = *variables[i];
  return sites;
}

inline void ClearSites() {
  // Writes through the pointers, so the plugin's own variables change.
  for (std::uint32_t* site : SiteVariables()) *site = 0;
}

}  // namespace sitestest
