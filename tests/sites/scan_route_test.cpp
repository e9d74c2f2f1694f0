// The scan route through the DLL, over the signature table's patterns planted in a forged code
// section: the perk-award form by game version, duplicates, overlapping matches and patterns
// that run past the section's end.
#include <algorithm>
#include <cstdio>

#include "sites/signature_scan.h"

#include "tests/sites/forged_image.h"
#include "tests/sites/planted_patterns.h"
#include "tests/sites/plugin_case.h"

namespace sitestest {
namespace {

constexpr std::uint32_t ImageBase = 0x00400000;

class ScanRouteCase : public PluginCase {
 protected:
  ScanRouteCase() { ReportImage(image.Handle()); }

  // The forged image's .text covers size bytes of the planted memory from its start.
  void CodeSectionOver(std::uint32_t size) { image.SetSections(ImageBase, {{".text", planted.Address(0), size}}); }
  void CodeSectionOverAll() { CodeSectionOver(planted.Size()); }

  // Loads with the scan route: true (no message), or false silently.
  void ExpectLoads(std::uint32_t gameVersion) {
    EXPECT_TRUE(Load(gameVersion));
    EXPECT_TRUE(host->Messages().empty());
  }
  void ExpectSilentFailure(std::uint32_t gameVersion) {
    EXPECT_FALSE(Load(gameVersion));
    EXPECT_TRUE(host->Messages().empty());
  }
  void ExpectScanMessage(std::uint32_t gameVersion) {
    EXPECT_FALSE(Load(gameVersion));
    ExpectScanFailedMessage();
  }

  ForgedImage image;
  PlantedPatterns planted{16};
};

TEST_F(ScanRouteCase, PerkAwardFormChosenByTheGameVersion) {
  planted.PlantAll(UnlistedNewerVersion);
  CodeSectionOverAll();
  ExpectLoads(UnlistedNewerVersion);
  ExpectLoads(drav::PerkVariantLimit + 1);
  ExpectScanMessage(UnlistedOlderVersion);  // the older form is nowhere
  planted.Plant(drav::PerkAwardOldSignature, planted.Size() - 2 * PlantedPatterns::Spacing);
  ExpectLoads(UnlistedOlderVersion);
  ExpectLoads(drav::PerkVariantLimit - 1);
  ExpectLoads(UnlistedNewerVersion);
}

TEST_F(ScanRouteCase, OlderFormOnlyForVersionsUpToTheLimit) {
  planted.PlantAll(UnlistedOlderVersion);
  CodeSectionOverAll();
  ExpectLoads(UnlistedOlderVersion);
  ExpectLoads(0x00000001);
  ExpectScanMessage(drav::PerkVariantLimit + 1);
  ExpectScanMessage(0xFFFFFFFF);
}

TEST_F(ScanRouteCase, SecondMatchFailsSilentlyWhateverElseWasFound) {
  const std::vector<std::size_t> indexes = ScannedIndexes(UnlistedNewerVersion);
  const std::size_t afterAll = planted.Size() - PlantedPatterns::Spacing;
  // Every site found first, then a second match of each pattern in turn.
  for (std::size_t index : indexes) {
    SCOPED_TRACE(index);
    PlantedPatterns memory;
    memory.PlantAll(UnlistedNewerVersion);
    memory.Plant(index, afterAll);
    image.SetSections(ImageBase, {{".text", memory.Address(0), memory.Size()}});
    ExpectSilentFailure(UnlistedNewerVersion);
  }
  // A second match before the last pattern, which is missing: still no message.
  PlantedPatterns memory;
  const std::vector<std::size_t> offsets = memory.PlantAll(UnlistedNewerVersion);
  memory.Plant(indexes[1], offsets[2] + PlantedPatterns::Spacing / 2);
  image.SetSections(ImageBase, {{".text", memory.Address(0), static_cast<std::uint32_t>(offsets.back())}});
  ExpectSilentFailure(UnlistedNewerVersion);
}

TEST_F(ScanRouteCase, PatternWithoutMaskedBytesMatchesOnlyItsOwnBytes) {
  const drav::Signature& actorLevel = drav::SignatureTable[drav::SignatureCount - 2];
  ASSERT_EQ(actorLevel.Site, &drav::ActorLevelFn);
  ASSERT_TRUE(std::all_of(actorLevel.Mask, actorLevel.Mask + actorLevel.Length, [](std::uint8_t m) { return m == 0xFF; }));
  planted.PlantAll(UnlistedNewerVersion);
  CodeSectionOverAll();
  // The same bytes but one, anywhere: no second match.
  std::uint8_t* spare = planted.Memory().Begin() + planted.Size() - PlantedPatterns::Spacing;
  for (std::uint32_t k = 0; k < actorLevel.Length; ++k) {
    std::copy_n(actorLevel.Pattern, actorLevel.Length, spare + 16 * k);
    spare[16 * k + k] ^= 0x01;
  }
  ExpectLoads(UnlistedNewerVersion);
  std::copy_n(actorLevel.Pattern, actorLevel.Length, spare + 16 * actorLevel.Length);
  ExpectSilentFailure(UnlistedNewerVersion);
}

// Where a pattern inner can begin inside the match of a pattern outer: the offset with the
// largest overlap in which no significant byte of one contradicts the other, or 0.
std::size_t OverlapOffset(const drav::Signature& outer, const drav::Signature& inner) {
  for (std::size_t k = 1; k < outer.Length; ++k) {
    bool fits = true;
    for (std::size_t i = 0; i < inner.Length && k + i < outer.Length && fits; ++i)
      fits = !(outer.Mask[k + i] && inner.Mask[i]) || outer.Pattern[k + i] == inner.Pattern[i];
    if (fits) return k;
  }
  return 0;
}

TEST_F(ScanRouteCase, SiteInsideAnotherSitesMatchIsFound) {
  const std::vector<std::size_t> indexes = ScannedIndexes(UnlistedNewerVersion);
  std::size_t best = 0, outer = 0, inner = 0, at = 0;
  for (std::size_t o : indexes)
    for (std::size_t i : indexes) {
      const drav::Signature &so = drav::SignatureTable[o], &si = drav::SignatureTable[i];
      const std::size_t k = o == i ? 0 : OverlapOffset(so, si);
      const std::size_t overlap = k ? std::min<std::size_t>(si.Length, so.Length - k) : 0;
      if (overlap > best) best = overlap, outer = o, inner = i, at = k;
    }
  ASSERT_GT(best, 0u) << "no two patterns of the table can overlap";
  std::printf("[          ] pattern %zu inside pattern %zu at +%zu, %zu bytes shared\n", inner, outer, at, best);

  // Both moved from their places to free memory, inner's significant bytes over outer's.
  const std::vector<std::size_t> offsets = planted.PlantAll(UnlistedNewerVersion);
  std::uint8_t* bytes = planted.Memory().Begin();
  const drav::Signature &so = drav::SignatureTable[outer], &si = drav::SignatureTable[inner];
  for (std::size_t slot = 0; slot < indexes.size(); ++slot)
    if (indexes[slot] == outer || indexes[slot] == inner)
      std::fill_n(bytes + offsets[slot], drav::SignatureTable[indexes[slot]].Length, 0x25);
  const std::size_t free = planted.Size() / 2;
  planted.Plant(outer, free);
  for (std::size_t k = 0; k < si.Length; ++k)
    if (si.Mask[k]) bytes[free + at + k] = si.Pattern[k];
  ASSERT_TRUE(drav::MaskedEquals(planted.Address(free), so.Pattern, so.Mask, so.Length));
  ASSERT_TRUE(drav::MaskedEquals(planted.Address(free + at), si.Pattern, si.Mask, si.Length));
  CodeSectionOverAll();
  ExpectLoads(UnlistedNewerVersion);
}

TEST_F(ScanRouteCase, PatternRunningPastTheSectionsEnd) {
  const std::vector<std::size_t> offsets = planted.PlantAll(UnlistedNewerVersion);
  const auto last = static_cast<std::uint32_t>(offsets.back());
  // The section ends three bytes into the last pattern: the rest is compared beyond it.
  CodeSectionOver(last + 3);
  ExpectLoads(UnlistedNewerVersion);
  CodeSectionOver(last + 1);
  ExpectLoads(UnlistedNewerVersion);
  CodeSectionOver(last);
  ExpectScanMessage(UnlistedNewerVersion);
}

TEST_F(ScanRouteCase, PatternRunningIntoUnreadableMemoryIsAMismatch) {
  planted.PlantAll(UnlistedNewerVersion);
  const std::size_t lastIndex = ScannedIndexes(UnlistedNewerVersion).back();
  const std::uint32_t length = drav::SignatureTable[lastIndex].Length;
  // The last pattern again, ending exactly at the faulting page: its first place is emptied.
  const std::size_t lastOffset = PlantedPatterns::FirstOffset + PlantedPatterns::Spacing * 10;
  std::fill_n(planted.Memory().Begin() + lastOffset, length, 0x25);
  planted.Plant(lastIndex, planted.Size() - length);
  CodeSectionOverAll();
  ExpectLoads(UnlistedNewerVersion);
  // One byte further: its last byte would lie in the faulting page.
  std::fill_n(planted.Memory().Begin() + planted.Size() - length, length, 0x25);
  planted.Plant(lastIndex, planted.Size() - length + 1);
  ExpectScanMessage(UnlistedNewerVersion);
}

}  // namespace
}  // namespace sitestest
