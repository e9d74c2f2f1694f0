// Laying out the model game's code: the eleven sites at chosen addresses, with their routines.
#pragma once

#include <array>
#include <cstdint>

#include "modelgame/signature_extent.h"
#include "sites/site_table.h"

namespace modelgame {

enum class PerkForm { Older, Newer };

// Indexes of Patterns, in the order of the signature table.
enum SignatureIndex : std::size_t {
  AwardSkillXpPattern, RaiseSkillLevelsPattern, XpForwarderPattern, FormulaClampPattern,
  SkillMaxTestPattern, PerkAwardOlderPattern, PerkAwardNewerPattern, LevelUpGainsPattern,
  EnchantMagnitudePattern, EnchantChargesPattern, ActorLevelPattern, StatGetterPattern,
  PatternCount
};

// Where the helper routines go unless a layout says otherwise: below every SiteTable address.
inline constexpr std::uint32_t DefaultHelperBase = 0x00500000;

struct ModelLayout {
  drav::SiteAddresses Sites{};
  PerkForm Perk = PerkForm::Newer;

  // Game routines that the sites' code calls (Part of the game interface).
  std::uint32_t SkillParamsFn = 0;     // cdecl (StatId, float* out1..out4) -> AL
  std::uint32_t SkillThresholdFn = 0;  // cdecl (float level, float out3, float out4) -> float
  std::uint32_t PcXpFn = 0;            // cdecl (float level) -> float
  std::uint32_t SkillIncreaseEventFn = 0;  // cdecl (StatId, float level): one per level gained
  std::uint32_t HudMessageFn = 0;      // cdecl (text, StatId, int level, float xp, levels)
  std::uint32_t LevelUpNotifyFn = 0;   // cdecl (int level, float health)
  std::uint32_t EnchantMagnitudeFactorFn = 0;  // cdecl (float level, EnchantItem*) -> float
  std::uint32_t EnchantChargesFn = 0;          // cdecl (float level, EnchantItem*) -> float
  std::uint32_t ClosingStepFn = 0;     // cdecl (StatId, float level, SkillDataBlock*, v3, v4, levels, SkillsObject*)
  std::array<std::uint32_t, 4> StatOwnerOps{};  // by StatOwnerOperation

  // Entry points of the routines that hold a site inside them.
  std::uint32_t SneakTestRoutine = 0;  // cdecl (PlayerObject* actor) -> EAX 1 when Sneak equals K
  std::uint32_t PerkAwardRoutine = 0;  // older: cdecl () -> new level; newer: cdecl (int points) -> count
  std::uint32_t EnchantMagnitudeRoutine = 0;  // cdecl (EnchantItem*) -> float total cost
  std::uint32_t EnchantChargesRoutine = 0;    // cdecl (EnchantItem*) -> EAX charges

  // The stretch each signature covers in this layout (Site 0 for the perk form not laid out).
  std::array<PatternExtent, PatternCount> Patterns{};
};

// Lays out the model for a game version of the site table (older perk form at or below
// PerkVariantLimit): clears the area, resets the game data, writes every routine. Throws for a
// version outside the table.
ModelLayout LayOut(std::uint32_t gameVersion);

// Lays out the model with the sites at chosen addresses inside the area (the scan route).
ModelLayout LayOutAt(const drav::SiteAddresses& sites, PerkForm perk,
                     std::uint32_t helperBase = DefaultHelperBase);

// Sites at addresses of no known version, in another order, for the scan route.
drav::SiteAddresses ScanLayoutSites();

}  // namespace modelgame
