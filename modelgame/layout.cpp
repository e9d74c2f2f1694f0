// Laying out the model: helper addresses, every routine written, extents checked.
#include "modelgame/layout.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "modelgame/code_area.h"
#include "modelgame/game_data.h"
#include "modelgame/routines.h"
#include "sites/game_sites.h"

namespace modelgame {

namespace {

// Each helper routine has a slot of its own above the helper base.
constexpr std::uint32_t HelperSlot = 0x100;
// Table versions put their helpers apart, so no layout shares helper addresses with another.
constexpr std::uint32_t HelperBaseStep = 0x1000;

// Hands out slots in the order of the assignments, so moving a line moves that helper and those
// after it. SkillParamsFn gets base, EnchantChargesFn base + 0x800, and the StatOwner operations
// start at base + 0x900. One HelperBaseStep holds 16 such slots; using more would run into the
// next table version's range.
void PlaceHelpers(ModelLayout& layout, std::uint32_t base) {
  std::uint32_t slot = 0;
  const auto next = [&] { return base + HelperSlot * slot++; };
  layout.SkillParamsFn = next();
  layout.SkillThresholdFn = next();
  layout.PcXpFn = next();
  layout.SkillIncreaseEventFn = next();
  layout.HudMessageFn = next();
  layout.ClosingStepFn = next();
  layout.LevelUpNotifyFn = next();
  layout.EnchantMagnitudeFactorFn = next();
  layout.EnchantChargesFn = next();
  for (std::uint32_t& operation : layout.StatOwnerOps) operation = next();
}

// Takes its own copy because it sorts. Once ordered by Begin, comparing neighbours is enough: if
// two spans overlap, the earlier one also overlaps its direct successor.
void CheckExtents(std::vector<Span> spans) {
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.Begin < b.Begin; });
  for (std::size_t i = 0; i < spans.size(); ++i) {
    char text[128];
    if (spans[i].Begin < RequiredAreaBegin || spans[i].End > RequiredAreaEnd) {
      std::snprintf(text, sizeof(text), "modelgame: routine 0x%08X-0x%08X lies outside the code area",
                    static_cast<unsigned>(spans[i].Begin), static_cast<unsigned>(spans[i].End));
      throw std::logic_error(text);
    }
    // End is exclusive, so a routine may begin exactly where the previous one ends: after
    // 0x1000-0x1100, a start at 0x1100 passes and 0x10FF throws.
    if (i > 0 && spans[i].Begin < spans[i - 1].End) {
      std::snprintf(text, sizeof(text), "modelgame: routines at 0x%08X and 0x%08X overlap",
                    static_cast<unsigned>(spans[i - 1].Begin), static_cast<unsigned>(spans[i].Begin));
      throw std::logic_error(text);
    }
  }
}

}  // namespace

// The code area and Game are shared, so each call replaces the layout before it and an earlier
// ModelLayout no longer describes what is in memory.
ModelLayout LayOutAt(const drav::SiteAddresses& sites, PerkForm perk, std::uint32_t helperBase) {
  ClearCodeArea();
  ModelLayout layout;
  layout.Sites = sites;
  layout.Perk = perk;
  // Helper addresses must be fixed before any routine is written, since callers such as
  // WriteEnchantMagnitude encode calls to helpers that are written later.
  PlaceHelpers(layout, helperBase);
  // These sites lie inside their routines; subtracting the prefix length gives the entry address
  // to call. The older perk form needs no subtraction because its site is the entry.
  layout.SneakTestRoutine = sites.SkillMaxTest - SneakTestPrefix;
  layout.PerkAwardRoutine = perk == PerkForm::Older ? sites.PerkAward : sites.PerkAward - PerkAwardNewerPrefix;
  layout.EnchantMagnitudeRoutine = sites.EnchantMagnitude - EnchantMagnitudePrefix;
  layout.EnchantChargesRoutine = sites.EnchantCharges - EnchantChargesPrefix;
  // Must come before ResetGameData, which preserves this table and points the player's StatOwner
  // at it.
  for (std::uint32_t operation = 0; operation < StatOwnerOperationCount; ++operation)
    Game.StatOwnerVtable[operation] = layout.StatOwnerOps[operation];
  ResetGameData();

  std::vector<Span> spans;
  // Overlapping routines are reported once all are written; the next layout clears the area.
  spans.push_back(WriteAwardSkillXp(layout));
  spans.push_back(WriteXpForwarder(layout));
  spans.push_back(WriteRaiseSkillLevels(layout));
  spans.push_back(WriteFormulaClamp(layout));
  spans.push_back(WriteSneakTest(layout));
  spans.push_back(perk == PerkForm::Older ? WritePerkAwardOlder(layout) : WritePerkAwardNewer(layout));
  spans.push_back(WriteLevelUpGains(layout));
  // Besides emitting code, this writer and the next store their byte patterns in layout, so it is
  // complete only after the writers have run.
  spans.push_back(WriteEnchantMagnitude(layout));
  spans.push_back(WriteEnchantCharges(layout));
  spans.push_back(WriteActorLevelFn(layout));
  spans.push_back(WriteStatGetter(layout));
  spans.push_back(WriteSkillParamsFn(layout));
  spans.push_back(WriteSkillThresholdFn(layout));
  spans.push_back(WritePcXpFn(layout));
  spans.push_back(WriteSkillIncreaseEventFn(layout));
  spans.push_back(WriteHudMessageFn(layout));
  spans.push_back(WriteClosingStepFn(layout));
  spans.push_back(WriteLevelUpNotifyFn(layout));
  spans.push_back(WriteEnchantMagnitudeFactorFn(layout));
  spans.push_back(WriteEnchantChargesFn(layout));
  spans.push_back(WriteSetBaseValueOp(layout));
  spans.push_back(WriteCurrentValueOp(layout));
  spans.push_back(WriteModBaseValueOp(layout));
  spans.push_back(WriteBaseValueOp(layout));
  CheckExtents(spans);
  return layout;
}

// The limit itself still counts as the older perk form. The entry's position in the table selects
// the helper base, so index 2 gives DefaultHelperBase + 0x2000 and reordering the table moves
// helpers. An unknown version throws before the current layout is touched.
ModelLayout LayOut(std::uint32_t gameVersion) {
  for (std::size_t index = 0; index < drav::SiteTable.size(); ++index) {
    const drav::SiteTableEntry& entry = drav::SiteTable[index];
    if (entry.GameVersion != gameVersion) continue;
    const PerkForm perk = gameVersion <= drav::PerkVariantLimit ? PerkForm::Older : PerkForm::Newer;
    return LayOutAt(entry.Sites, perk, DefaultHelperBase + HelperBaseStep * static_cast<std::uint32_t>(index));
  }
  char text[80];
  std::snprintf(text, sizeof(text), "modelgame: game version 0x%08X is not in the site table",
                static_cast<unsigned>(gameVersion));
  throw std::invalid_argument(text);
}

// Addresses ascend with gaps that must hold whole routines, including the part before a site that
// lies inside one; StatGetter, for example, has 0x2250 bytes before ActorLevel. When these are
// laid out, CheckExtents rejects a spacing that is too tight.
drav::SiteAddresses ScanLayoutSites() {
  drav::SiteAddresses sites{};
  sites.StatGetter = 0x00421130;
  sites.ActorLevel = 0x00423380;
  sites.EnchantCharges = 0x004251D3;
  sites.EnchantMagnitude = 0x00428AE7;
  sites.LevelUpGains = 0x0042C2A0;
  sites.PerkAward = 0x0043104B;
  sites.SkillMaxTest = 0x00436E61;
  sites.FormulaClamp = 0x0043A010;
  sites.RaiseSkillLevels = 0x0043E5C0;
  sites.XpForwarder = 0x00442F40;
  sites.AwardSkillXp = 0x004471A0;
  return sites;
}

}  // namespace modelgame
