// The site selection over the model of the game's code in this executable's own ".text": the
// scan finds every site of every layout, agrees with the straightforward scan there, and the DLL
// takes a known version's sites from the table and scans for any other.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "modelgame/code_area.h"
#include "modelgame/layout.h"
#include "sites/code_section.h"
#include "sites/game_sites.h"
#include "sites/pattern_scan.h"
#include "sites/signature_scan.h"
#include "sites/site_table.h"
#include "tests/modelgame/layouts.h"
#include "tests/sites/planted_patterns.h"
#include "tests/sites/plugin_case.h"
#include "tests/sites/reference_scan.h"
#include "tests/sites/site_variables.h"

namespace sitestest {
namespace {

using modelgame::PerkForm;

// Picks a version on the side of PerkVariantLimit that matches the perk form, because the scan
// chooses its perk-award pattern by version. A version from the other side would look for the form
// that the layout lacks and leave that site at zero.
std::uint32_t UnlistedVersionFor(PerkForm perk) {
  return perk == PerkForm::Older ? UnlistedOlderVersion : UnlistedNewerVersion;
}

TEST(ModelScan, FindsTheSitesOfEveryLayoutInTheExecutablesCodeSection) {
  for (const modeltest::LayoutCase& layout : modeltest::AllLayouts()) {
    SCOPED_TRACE(layout.Name);
    // The layout must be in place before the scan, which reads the bytes of this running
    // executable.
    layout.Apply();
    const drav::CodeSection code = drav::FindGameCodeSection();
    ASSERT_LE(code.Start, modelgame::CodeAreaBegin());
    // The sum is taken in 64 bits so that a section reaching the top of the address space cannot
    // wrap and pass or fail wrongly.
    ASSERT_GE(std::uint64_t{code.Start} + code.Size, modelgame::CodeAreaEnd());
    ClearSites();
    EXPECT_TRUE(drav::ScanForSites(code.Start, code.Size, UnlistedVersionFor(layout.Perk)));
    EXPECT_EQ(CurrentSites(), SitesOf(layout.Sites));
  }
}

// Both perk forms' scans over two layouts: the oldest table version (older form) and the scan
// layout (newer form).
TEST(ModelScan, AgreesWithTheStraightforwardScanOnTheModel) {
  const std::vector<modeltest::LayoutCase> layouts = modeltest::AllLayouts();
  for (const modeltest::LayoutCase& layout : {layouts.front(), layouts[layouts.size() - 2]}) {
    SCOPED_TRACE(layout.Name);
    layout.Apply();
    const drav::CodeSection code = drav::FindGameCodeSection();
    // Each layout is scanned with both versions, so one of the two runs looks for a perk-award
    // form other than the layout's own. The scans must also agree on that outcome.
    for (std::uint32_t version : {UnlistedNewerVersion, UnlistedOlderVersion}) {
      std::vector<drav::Signature> fast, reference;
      // Indexed by table index rather than list position, so the skipped perk-award entry stays
      // zero in both arrays. Both start at zero because a match for a non-zero site counts as a
      // duplicate.
      std::array<std::uint32_t, drav::SignatureCount> fastSites{}, referenceSites{};
      for (std::size_t index : ScannedIndexes(version)) {
        drav::Signature s = drav::SignatureTable[index];
        // The copied signature is pointed at a local slot, so neither scan writes the real site
        // variables or sees the other's claims.
        s.Site = &fastSites[index];
        fast.push_back(s);
        s.Site = &referenceSites[index];
        reference.push_back(s);
      }
      EXPECT_EQ(drav::ScanPatterns(code.Start, code.Size, fast.data(), fast.size()),
                ReferenceScan(code.Start, code.Size, reference.data(), reference.size()));
      EXPECT_EQ(fastSites, referenceSites);
    }
  }
}

TEST(ModelScan, SecondOccurrenceInTheModelFailsWithoutTouchingLaterSites) {
  const modelgame::ModelLayout layout = modelgame::LayOutAt(modelgame::ScanLayoutSites(), PerkForm::Newer);
  // ActorLevelFn's seven bytes once more, above every site.
  const drav::SiteAddresses& sites = layout.Sites;
  const drav::Signature& actorLevel = drav::SignatureTable[drav::SignatureCount - 2];
  const SiteValues all = SitesOf(sites);
  const std::uint32_t highest = *std::max_element(all.begin(), all.end());
  // 64 bytes below the area's end leaves room for the seven bytes. The next check keeps the copy
  // clear of the highest site's own pattern, so planting it destroys no match.
  const std::uint32_t copy = modelgame::CodeAreaEnd() - 64;
  ASSERT_GT(copy, highest + 1024);
  std::memcpy(reinterpret_cast<void*>(static_cast<std::uintptr_t>(copy)), actorLevel.Pattern, actorLevel.Length);
  const drav::CodeSection code = drav::FindGameCodeSection();
  // Sites left from an earlier test would turn the first match into a duplicate.
  ClearSites();
  EXPECT_FALSE(drav::ScanForSites(code.Start, code.Size, UnlistedNewerVersion));
  EXPECT_EQ(CurrentSites(), SitesOf(sites)) << "every site was found before the second match";
}

// Never calls ReportImage, so the DLL's GetModuleHandleW(nullptr) gets the real test executable,
// and a scan runs over the model in it.
class ModelThroughTheDll : public PluginCase {};

TEST_F(ModelThroughTheDll, KnownVersionsTakeTheTableAndNeverScan) {
  for (const drav::SiteTableEntry& entry : drav::SiteTable) {
    SCOPED_TRACE(entry.GameVersion);
    modelgame::LayOut(entry.GameVersion);
    EXPECT_TRUE(Load(entry.GameVersion));
    EXPECT_TRUE(host->Messages().empty());
    // Load resets this count, so zero shows that this very load never asked for the executable's
    // image, which the scan route does once.
    EXPECT_EQ(moduleHandleCalls, 0);
  }
}

TEST_F(ModelThroughTheDll, UnlistedVersionsScanForTheModelPlacedElsewhere) {
  struct Case {
    PerkForm perk;
    std::uint32_t version;
    bool loads;
  };
  // The versions one above and one below the limit pin down where the perk form switches. The last
  // two cases pair a version with the other form's layout.
  const std::vector<Case> cases{
      {PerkForm::Newer, UnlistedNewerVersion, true},  {PerkForm::Newer, drav::PerkVariantLimit + 1, true},
      {PerkForm::Older, drav::PerkVariantLimit - 1, true}, {PerkForm::Older, UnlistedOlderVersion, true},
      {PerkForm::Older, drav::PerkVariantLimit + 1, false}, {PerkForm::Newer, drav::PerkVariantLimit - 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    modelgame::LayOutAt(modelgame::ScanLayoutSites(), c.perk);
    EXPECT_EQ(Load(c.version), c.loads);
    EXPECT_EQ(moduleHandleCalls, 1);
    if (c.loads)
      EXPECT_TRUE(host->Messages().empty());
    else
      ExpectScanFailedMessage();  // the perk-award site of the other form is missing
  }
}

// Places the sites of table versions but loads under unlisted ones, so the table cannot supply the
// addresses.
TEST_F(ModelThroughTheDll, KnownLayoutScannedAsAnUnlistedVersion) {
  modelgame::LayOut(0x09200000);
  EXPECT_TRUE(Load(UnlistedNewerVersion));
  EXPECT_TRUE(host->Messages().empty());
  modelgame::LayOut(0x051A0000);
  EXPECT_TRUE(Load(UnlistedOlderVersion));
  EXPECT_TRUE(host->Messages().empty());
}

}  // namespace
}  // namespace sitestest
