// Chooses the game sites for the running game version.
#include "sites/site_selection.h"

#include "settings/settings_vars.h"
#include "sites/code_section.h"
#include "sites/game_sites.h"
#include "sites/signature_scan.h"
#include "sites/site_table.h"

namespace drav {

bool SelectGameSites(std::uint32_t gameVersion) {
  if (const SiteAddresses* known = FindSiteTableEntry(gameVersion)) {
    AwardSkillXpSite = known->AwardSkillXp;
    RaiseSkillLevelsSite = known->RaiseSkillLevels;
    XpForwarderSite = known->XpForwarder;
    FormulaClampSite = known->FormulaClamp;
    SkillMaxTestSite = known->SkillMaxTest;
    PerkAwardSite = known->PerkAward;
    LevelUpGainsSite = known->LevelUpGains;
    EnchantMagnitudeSite = known->EnchantMagnitude;
    EnchantChargesSite = known->EnchantCharges;
    ActorLevelFn = known->ActorLevel;
    StatGetterSite = known->StatGetter;
    return true;
  }
  if (!bAutoUpdate) return false;
  const CodeSection code = FindGameCodeSection();
  return ScanForSites(code.Start, code.Size, gameVersion);
}

}  // namespace drav
