// The scan core: the claim rules on small fixtures, and equality with the straightforward scan on
// many generated images.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sites/pattern_scan.h"
#include "tests/sites/guarded_memory.h"
#include "tests/sites/planted_patterns.h"
#include "tests/sites/reference_scan.h"

namespace sitestest {
namespace {

using drav::ScanOutcome;

struct PatternBytes {
  std::vector<std::uint8_t> Pattern, Mask;
};

// Fully significant bytes.
PatternBytes Exact(std::vector<std::uint8_t> bytes) {
  std::vector<std::uint8_t> mask(bytes.size(), 0xFF);
  return {std::move(bytes), std::move(mask)};
}

// A list of patterns, each with its own site.
struct PatternList {
  explicit PatternList(std::vector<PatternBytes> patterns) : Bytes(std::move(patterns)), Sites(Bytes.size(), 0) {
    for (std::size_t i = 0; i < Bytes.size(); ++i)
      List.push_back({Bytes[i].Pattern.data(), Bytes[i].Mask.data(), static_cast<std::uint32_t>(Bytes[i].Pattern.size()), &Sites[i]});
  }
  ScanOutcome Scan(std::uint32_t start, std::uint32_t size) { return drav::ScanPatterns(start, size, List.data(), List.size()); }

  std::vector<PatternBytes> Bytes;
  std::vector<std::uint32_t> Sites;
  std::vector<drav::Signature> List;
};

void Put(std::uint8_t* at, const std::vector<std::uint8_t>& bytes) { std::copy(bytes.begin(), bytes.end(), at); }

// Pattern bytes that the zero-filled background never matches by accident.
const std::vector<std::uint8_t> LongA{0x55, 0x8B, 0xEC, 0x83, 0xE4, 0xF8, 0x83, 0xEC, 0x1C, 0x53, 0x56,
                                      0x57, 0x8B, 0xF9, 0xD9, 0x05, 0x10, 0x20, 0x30, 0x40, 0xD9, 0xEE};
const std::vector<std::uint8_t> ShortB{0x8B, 0x81, 0x2C, 0x01};
const std::vector<std::uint8_t> TinyC{0xC3};

TEST(ScanPatterns, ClaimsInAddressOrderAndStopsAtADuplicate) {
  GuardedMemory memory(4);
  PatternList patterns({Exact(LongA), Exact(ShortB), Exact({0x0F, 0x0B, 0x0F, 0x0B})});
  Put(memory.Begin() + 9000, ShortB);
  Put(memory.Begin() + 100, LongA);
  Put(memory.Begin() + 5000, ShortB);  // the second match of ShortB, before the third pattern
  Put(memory.Begin() + 12000, {0x0F, 0x0B, 0x0F, 0x0B});
  EXPECT_EQ(patterns.Scan(memory.Address(0), memory.Size()), ScanOutcome::DuplicateMatch);
  EXPECT_EQ(patterns.Sites, (std::vector<std::uint32_t>{memory.Address(100), memory.Address(5000), 0}));
}

TEST(ScanPatterns, FindsOverlappingMatchesAndGivesAnAddressToTheFirstPatternOnly) {
  GuardedMemory memory(1);
  // ShortB inside LongA's match; TinyC at the same address as a second pattern that also matches.
  std::vector<std::uint8_t> withInner = LongA;
  std::copy(ShortB.begin(), ShortB.end(), withInner.begin() + 10);
  PatternList patterns({Exact(withInner), Exact(ShortB), Exact({0xC3, 0xCC}), Exact(TinyC)});
  Put(memory.Begin() + 64, withInner);
  Put(memory.Begin() + 300, {0xC3, 0xCC});
  EXPECT_EQ(patterns.Scan(memory.Address(0), memory.Size()), ScanOutcome::Finished);
  EXPECT_EQ(patterns.Sites, (std::vector<std::uint32_t>{memory.Address(64), memory.Address(74), memory.Address(300), 0}));
}

TEST(ScanPatterns, ComparesPastTheEndWhereReadableAndNotIntoAFault) {
  GuardedMemory memory(2);
  // The section ends 3 bytes into each pattern.
  Put(memory.Begin() + PageSize - 3, LongA);
  Put(memory.End() - 3, {0x8B, 0x81, 0x2C});  // the fourth byte would lie in the faulting page
  PatternList patterns({Exact(LongA), Exact(ShortB)});
  EXPECT_EQ(patterns.Scan(memory.Address(0), PageSize), ScanOutcome::Finished);
  EXPECT_EQ(patterns.Sites[0], memory.Address(PageSize - 3));
  EXPECT_EQ(patterns.Scan(memory.Address(PageSize), PageSize), ScanOutcome::Finished);
  EXPECT_EQ(patterns.Sites[1], 0u);
}

TEST(ScanPatterns, SkipsUnreadablePagesInsideTheRange) {
  GuardedMemory memory(5);
  Put(memory.Begin() + 2 * PageSize - 2, ShortB);  // runs into the unreadable page: no match
  Put(memory.Begin() + 3 * PageSize + 17, ShortB);
  Put(memory.Begin() + 4 * PageSize + 1, LongA);
  memory.Protect(2, PAGE_NOACCESS);
  PatternList patterns({Exact(LongA), Exact(ShortB)});
  EXPECT_EQ(patterns.Scan(memory.Address(0), memory.Size()), ScanOutcome::Finished);
  EXPECT_EQ(patterns.Sites, (std::vector<std::uint32_t>{memory.Address(4 * PageSize + 1), memory.Address(3 * PageSize + 17)}));
}

TEST(ScanPatterns, EmptyRangeTriesNoAddress) {
  GuardedMemory memory(1);
  PatternList patterns({Exact({0x00}), PatternBytes{}});
  EXPECT_EQ(patterns.Scan(memory.Address(0), 0), ScanOutcome::Finished);
  EXPECT_EQ(patterns.Sites, (std::vector<std::uint32_t>{0, 0}));
}

// ---- Equality with the straightforward scan -------------------------------------------------

// Bytes of the generated images: mostly a small alphabet, so that patterns drawn from it match
// partly and by accident, with some bytes of every value.
std::uint8_t ImageByte(std::mt19937& random) {
  static constexpr std::array<std::uint8_t, 8> common{0x00, 0xFF, 0x8B, 0x89, 0x24, 0x44, 0xE8, 0xCC};
  return random() % 4 == 0 ? static_cast<std::uint8_t>(random()) : common[random() % common.size()];
}

// What a family of generated cases looks like; rates in percent.
struct CaseShape {
  std::size_t MaxPatterns;
  std::uint32_t MinLength, MaxLength;
  std::size_t MaxPages;
  unsigned WildRate;       // a pattern with no significant byte, or of length 0
  unsigned DuplicateRate;  // a pattern planted twice, a site set before the scan, a site shared
  bool TablePatterns = false;  // the signature table's eleven of either perk form instead
};

// One generated pattern: a fresh one, or one related to an earlier (a copy, a prefix, a piece
// from inside it), with masked single bytes and masked groups.
PatternBytes GeneratePattern(std::mt19937& random, const std::vector<PatternBytes>& earlier, const CaseShape& shape) {
  const unsigned kind = random() % 100;
  if (kind < shape.WildRate) {
    if (kind % 2) return {};
    const std::size_t length = 1 + random() % shape.MaxLength;
    return {std::vector<std::uint8_t>(length, 0), std::vector<std::uint8_t>(length, 0)};
  }
  if (!earlier.empty() && kind >= 70) {
    const PatternBytes& base = earlier[random() % earlier.size()];
    const std::size_t n = base.Pattern.size();
    if (kind < 75 || n <= shape.MinLength) return base;  // the same pattern twice
    const std::size_t length = shape.MinLength + random() % (n - shape.MinLength);
    const std::size_t from = kind < 85 ? 0 : random() % (n - length + 1);  // a prefix or a piece
    return {{base.Pattern.begin() + from, base.Pattern.begin() + from + length},
            {base.Mask.begin() + from, base.Mask.begin() + from + length}};
  }
  const std::uint32_t length = shape.MinLength + random() % (shape.MaxLength - shape.MinLength + 1);
  PatternBytes p{std::vector<std::uint8_t>(length), std::vector<std::uint8_t>(length, 0xFF)};
  for (std::uint32_t k = 0; k < length; ++k) {
    if (random() % 12 == 0) p.Mask[k] = 0x00;
    if (k % 4 == 0 && k + 4 <= length && random() % 10 == 0) std::fill_n(p.Mask.begin() + k, 4, 0x00);
  }
  for (std::uint32_t k = 0; k < length; ++k) p.Pattern[k] = ImageByte(random) & p.Mask[k];
  return p;
}

struct GeneratedCase {
  std::vector<PatternBytes> Patterns;
  std::size_t Pages = 1;
  std::size_t StartOffset = 0, Size = 0;
  std::vector<std::size_t> UnreadablePages;  // inside the range
  std::vector<std::pair<std::size_t, std::size_t>> Plants;  // (pattern, offset in memory)
  std::vector<std::uint32_t> PresetSites;                   // non-zero: the site's value before the scan
  std::vector<std::size_t> SiteSlots;                        // the site each pattern claims (shared sometimes)
};

constexpr std::uint32_t PresetSite = 0x1234;

GeneratedCase GenerateCase(std::mt19937& random, const CaseShape& shape) {
  GeneratedCase c;
  if (shape.TablePatterns) {
    for (std::size_t index : ScannedIndexes(random() % 2 ? 0x09210000 : 0x05190000)) {
      const drav::Signature& s = drav::SignatureTable[index];
      c.Patterns.push_back({{s.Pattern, s.Pattern + s.Length}, {s.Mask, s.Mask + s.Length}});
    }
  } else {
    const std::size_t count = 1 + random() % shape.MaxPatterns;
    for (std::size_t i = 0; i < count; ++i) c.Patterns.push_back(GeneratePattern(random, c.Patterns, shape));
  }
  const std::size_t patternCount = c.Patterns.size();
  c.Pages = 1 + random() % shape.MaxPages;
  const std::size_t bytes = c.Pages * PageSize;
  c.StartOffset = random() % 3 == 0 ? 0 : random() % std::min<std::size_t>(bytes, 200);
  // The range ends at the faulting page, a little before it, or anywhere.
  const unsigned endKind = random() % 3;
  const std::size_t end = endKind == 0 ? bytes : endKind == 1 ? bytes - std::min<std::size_t>(bytes - c.StartOffset, random() % 120)
                                                              : c.StartOffset + random() % (bytes - c.StartOffset + 1);
  c.Size = end - c.StartOffset;
  if (c.Pages > 2 && random() % 5 == 0) c.UnreadablePages.push_back(1 + random() % (c.Pages - 2));
  for (std::size_t i = 0; i < patternCount; ++i) {
    const unsigned copies = random() % 100 < shape.DuplicateRate ? 2 : random() % 5 == 0 ? 0 : 1;
    for (unsigned n = 0; n < copies; ++n) {
      // Near the range's end, near a 64 KiB chunk boundary, or anywhere.
      const unsigned where = random() % 8;
      std::size_t offset = where == 0   ? end - std::min<std::size_t>(end, random() % 40)
                           : where == 1 ? c.StartOffset + 65536 - std::min<std::size_t>(65536, random() % 800)
                                        : random() % bytes;
      c.Plants.push_back({i, std::min(offset, bytes - 1)});
    }
  }
  std::shuffle(c.Plants.begin(), c.Plants.end(), random);
  for (std::size_t i = 0; i < patternCount; ++i) {
    c.SiteSlots.push_back(i > 0 && random() % 200 < shape.DuplicateRate ? random() % i : i);
    c.PresetSites.push_back(random() % 200 < shape.DuplicateRate ? PresetSite : 0);
  }
  return c;
}

// Builds the case's memory and runs one scan over it; returns the outcome and the sites.
struct ScanRun {
  ScanOutcome Outcome;
  std::vector<std::uint32_t> Sites;
  bool operator==(const ScanRun&) const = default;
};

class CaseImage {
 public:
  CaseImage(const GeneratedCase& c, std::uint32_t seed) : case_(c), memory_(c.Pages) {
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < memory_.Size(); ++i) memory_.Begin()[i] = ImageByte(random);
    for (const auto& [pattern, offset] : c.Plants) {
      const PatternBytes& p = c.Patterns[pattern];
      for (std::size_t k = 0; k < p.Pattern.size() && offset + k < memory_.Size(); ++k)
        memory_.Begin()[offset + k] = p.Mask[k] ? p.Pattern[k] : static_cast<std::uint8_t>(random());
    }
    for (std::size_t page : c.UnreadablePages) memory_.Protect(page, PAGE_NOACCESS);
  }

  template <typename ScanFn>
  ScanRun Run(ScanFn scan) const {
    std::vector<std::uint32_t> sites(case_.Patterns.size(), 0);
    for (std::size_t i = 0; i < sites.size(); ++i) sites[case_.SiteSlots[i]] |= case_.PresetSites[i];
    std::vector<drav::Signature> list;
    for (std::size_t i = 0; i < case_.Patterns.size(); ++i) {
      const PatternBytes& p = case_.Patterns[i];
      list.push_back({p.Pattern.data(), p.Mask.data(), static_cast<std::uint32_t>(p.Pattern.size()), &sites[case_.SiteSlots[i]]});
    }
    const ScanOutcome outcome = scan(memory_.Address(case_.StartOffset), static_cast<std::uint32_t>(case_.Size), list.data(), list.size());
    return {outcome, sites};
  }

 private:
  const GeneratedCase& case_;
  GuardedMemory memory_;
};

std::string Describe(const ScanRun& run) {
  std::string text = run.Outcome == ScanOutcome::Finished ? "finished:" : "duplicate:";
  for (std::uint32_t site : run.Sites) text += " " + std::to_string(site);
  return text;
}

struct ComparisonTally {
  int Cases = 0, Duplicates = 0, Found = 0;
};

void CompareOnGeneratedCases(std::uint32_t seed, int cases, const CaseShape& shape, ComparisonTally& tally) {
  std::mt19937 random(seed);
  for (int n = 0; n < cases; ++n) {
    const GeneratedCase c = GenerateCase(random, shape);
    const CaseImage image(c, static_cast<std::uint32_t>(random()));
    const ScanRun fast = image.Run(drav::ScanPatterns);
    const ScanRun reference = image.Run(ReferenceScan);
    ASSERT_EQ(fast, reference) << "seed " << seed << " case " << n << "\n  fast:      " << Describe(fast)
                               << "\n  reference: " << Describe(reference);
    ++tally.Cases;
    tally.Duplicates += reference.Outcome == ScanOutcome::DuplicateMatch;
    for (std::uint32_t site : reference.Sites) tally.Found += site != 0 && site != PresetSite;
  }
}

TEST(ScanPatternsEquality, ShortPatternsOnSmallImages) {
  ComparisonTally tally;
  CompareOnGeneratedCases(1, 1500, {12, 1, 12, 3, 1, 4}, tally);
  EXPECT_GT(tally.Duplicates, tally.Cases / 10);
  EXPECT_LT(tally.Duplicates, tally.Cases * 9 / 10);
  EXPECT_GT(tally.Found, tally.Cases);
}

TEST(ScanPatternsEquality, LongPatternsAcrossChunkBoundaries) {
  ComparisonTally tally;
  CompareOnGeneratedCases(2, 60, {12, 16, 160, 24, 0, 2}, tally);
  EXPECT_GT(tally.Found, tally.Cases * 3);
}

TEST(ScanPatternsEquality, MixedListsUpToTheLongestList) {
  ComparisonTally tally;
  CompareOnGeneratedCases(3, 300, {drav::MaxScanPatterns + 4, 1, 48, 6, 1, 5}, tally);
  EXPECT_GT(tally.Found, tally.Cases);
}

TEST(ScanPatternsEquality, SignatureTablePlantedOnceTwiceOrCut) {
  ComparisonTally tally;
  CompareOnGeneratedCases(4, 40, {11, 0, 0, 20, 0, 4, true}, tally);
  EXPECT_GT(tally.Duplicates, tally.Cases / 10);
  EXPECT_GT(tally.Found, tally.Cases * 3);
}

// So many matches of a pre-empted pattern that one chunk's records overflow.
TEST(ScanPatternsEquality, ChunkWithMoreMatchesThanRecords) {
  GuardedMemory memory(4);
  for (std::size_t i = 0; i + 2 <= memory.Size(); i += 4) Put(memory.Begin() + i, {0xAB, 0xCD});
  for (const std::vector<std::uint8_t>& first : {std::vector<std::uint8_t>{0xAB, 0xCD}, std::vector<std::uint8_t>{0xEE}}) {
    GeneratedCase c;
    c.Patterns = {Exact(first), Exact({0xAB}), Exact({0xAB, 0xCD, 0x00})};
    c.SiteSlots = {0, 1, 2};
    c.PresetSites = {0, 0, 0};
    std::vector<std::uint32_t> fastSites(3, 0), referenceSites(3, 0);
    std::vector<drav::Signature> fastList, referenceList;
    for (std::size_t i = 0; i < 3; ++i) {
      const PatternBytes& p = c.Patterns[i];
      fastList.push_back({p.Pattern.data(), p.Mask.data(), static_cast<std::uint32_t>(p.Pattern.size()), &fastSites[i]});
      referenceList.push_back({p.Pattern.data(), p.Mask.data(), static_cast<std::uint32_t>(p.Pattern.size()), &referenceSites[i]});
    }
    EXPECT_EQ(drav::ScanPatterns(memory.Address(0), memory.Size(), fastList.data(), 3),
              ReferenceScan(memory.Address(0), memory.Size(), referenceList.data(), 3));
    EXPECT_EQ(fastSites, referenceSites);
  }
}

}  // namespace
}  // namespace sitestest
