// ScanForSites: the eleven patterns of the running game version, scanned over the code section.
#include "sites/signature_scan.h"

#include <array>

#include "platform/message_box.h"
#include "settings/messages.h"
#include "sites/game_sites.h"
#include "sites/pattern_scan.h"
#include "sites/signature_table.h"

namespace drav {

namespace {
constexpr char16_t ScanFailedText[] = u"SKSE Wendrell Halvorn: Unable to AutoUpdate to your current Skyrim version.";
constexpr std::size_t SitesScanned = SignatureCount - 1;  // one of the two perk-award forms

// The table in the order the scan tries it, with the perk-award form of gameVersion sixth.
std::array<Signature, SitesScanned> PatternsFor(std::uint32_t gameVersion) {
  const std::size_t skipped = gameVersion <= PerkVariantLimit ? PerkAwardNewSignature : PerkAwardOldSignature;
  std::array<Signature, SitesScanned> patterns{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < SignatureCount; ++i)
    if (i != skipped) patterns[n++] = SignatureTable[i];
  return patterns;
}
}  // namespace

bool ScanForSites(std::uint32_t start, std::uint32_t size, std::uint32_t gameVersion) {
  if (start == 0) return false;
  const std::array<Signature, SitesScanned> patterns = PatternsFor(gameVersion);
  if (ScanPatterns(start, size, patterns.data(), patterns.size()) == ScanOutcome::DuplicateMatch) return false;
  const std::array<const std::uint32_t*, SitesScanned> sites{
      &AwardSkillXpSite, &RaiseSkillLevelsSite, &XpForwarderSite, &FormulaClampSite,
      &SkillMaxTestSite, &PerkAwardSite,        &LevelUpGainsSite, &EnchantMagnitudeSite,
      &EnchantChargesSite, &ActorLevelFn,       &StatGetterSite};
  for (const std::uint32_t* site : sites)
    if (*site == 0) {
      ShowMessageBox(ScanFailedText, TitleNotEnabled, MB_ICONERROR_FLAG);
      return false;
    }
  return true;
}

}  // namespace drav
