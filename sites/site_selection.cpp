// Chooses the game sites for the running game version.
#include "sites/site_selection.h"

#include "settings/settings_vars.h"
#include "sites/code_section.h"
#include "sites/game_sites.h"
#include "sites/signature_scan.h"
#include "sites/site_table.h"

namespace drav {

// Copies a known version's addresses over whatever the site variables held, or leaves an unknown
// version to the pattern scan, which claims only variables that are still zero.
void SetGameSites(const SiteAddresses& sites) {
  AwardSkillXpSite = sites.AwardSkillXp;
  RaiseSkillLevelsSite = sites.RaiseSkillLevels;
  XpForwarderSite = sites.XpForwarder;
  FormulaClampSite = sites.FormulaClamp;
  SkillMaxTestSite = sites.SkillMaxTest;
  PerkAwardSite = sites.PerkAward;
  LevelUpGainsSite = sites.LevelUpGains;
  EnchantMagnitudeSite = sites.EnchantMagnitude;
  EnchantChargesSite = sites.EnchantCharges;
  ActorLevelFn = sites.ActorLevel;
  StatGetterSite = sites.StatGetter;
}

bool SelectGameSites(std::uint32_t gameVersion) {
  if (const SiteAddresses* known = FindSiteTableEntry(gameVersion)) {
    SetGameSites(*known);
    return true;
  }
  // Leaves before any site is written, so all of them keep their earlier values.
  if (!bAutoUpdate) return false;
  const CodeSection code = FindGameCodeSection();
  // A Start of 0 gives false at once, without a message. After a later failure, sites already
  // claimed keep their addresses, so a repeated scan would stop as a duplicate at the first of
  // them it matches again.
  return ScanForSites(code.Start, code.Size, gameVersion);
}

}  // namespace drav
