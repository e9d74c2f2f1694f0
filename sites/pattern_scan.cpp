// The scan core: filters find the few addresses where a pattern can match, compares confirm them,
// and the claims are replayed in the order of trying every pattern at every address.
//
// Each pattern goes to one of two filters. A sampled pattern has, for every residue r modulo the
// stride, an offset j = r (mod stride) where four significant bytes begin; every match at a then
// puts one of those four-byte runs at the stride-aligned address a + j, so the sampled filter
// looks up only the four bytes at aligned addresses in a hash of those runs. A dense pattern (too
// short for the stride) is found by an SSE2 search for its anchor, a rare pair of significant
// bytes. A pattern with no significant byte at all matches almost everywhere; a list with one is
// scanned address by address, as is a chunk whose hits overflow the record buffer.
#include "sites/pattern_scan.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "sites/masked_compare.h"
#include "sites/readable_memory.h"

namespace drav {

namespace {

constexpr std::uint8_t SignificantByte = 0xFF;
constexpr std::uint32_t GramLength = 4;  // bytes looked up by the sampled filter
constexpr std::uint64_t ChunkSize = 64 * 1024;
constexpr std::size_t RecordCapacity = 2048;
constexpr unsigned HashBits = 14;
constexpr std::uint32_t HashMultiplier = 0x9E3779B1u;  // Fibonacci hashing
constexpr std::size_t MaxSampledEntries = 255;         // chain links are bytes
constexpr std::array<std::uint32_t, 3> SampleStrides{16, 8, 4};
constexpr std::uint32_t BlockBytes = 16;               // one SSE2 register

// Rough costs, in units of one sampled lookup per 16 bytes, that choose the stride.
constexpr std::uint32_t DensePassCost = 1;
constexpr std::uint32_t DensePatternCost = 1;

// How common a byte is in 32-bit x86 code, 0 (rare) to 3: anchors prefer rare bytes.
constexpr std::array<std::uint8_t, 256> ByteCommonness = [] {
  std::array<std::uint8_t, 256> commonness{};
  for (std::uint8_t b : {0x00, 0xFF, 0xCC}) commonness[b] = 3;
  for (std::uint8_t b : {0x24, 0x89, 0x8B, 0x04, 0xC7, 0x44, 0x8D, 0x83, 0x90, 0x08, 0x85, 0x0F,
                         0x45, 0x0C, 0x01, 0xE8})
    commonness[b] = 2;
  for (std::uint8_t b : {0x10, 0xC0, 0xEC, 0x74, 0xFE, 0x55, 0x26, 0x66, 0xE9, 0x84, 0xB4, 0x5D,
                         0x14, 0x75, 0x03, 0x18, 0xC3, 0xF0, 0xD8, 0xD9, 0xB6, 0x05, 0x02, 0xFC,
                         0xE4, 0xC2, 0x1C, 0x40, 0x15, 0x50, 0x80, 0xB8, 0xF6, 0x43, 0x56, 0x57,
                         0x5E, 0x5F, 0x51, 0x52, 0x53, 0x6A, 0x33, 0xEB})
    commonness[b] = 1;
  return commonness;
}();

// Lower is rarer: the bytes' commonness, and a penalty for runs of one repeated byte.
std::uint32_t RunScore(const std::uint8_t* bytes, std::uint32_t length) {
  std::uint32_t score = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
    score += ByteCommonness[bytes[i]];
    if (i > 0 && bytes[i] == bytes[i - 1]) score += 2;
  }
  return score;
}

bool AllSignificant(const Signature& s, std::uint32_t offset, std::uint32_t length) {
  for (std::uint32_t i = 0; i < length; ++i)
    if (s.Mask[offset + i] != SignificantByte) return false;
  return true;
}

std::uint32_t GramHash(std::uint32_t gram) { return (gram * HashMultiplier) >> (32 - HashBits); }

// The sampled filter's entry: the pattern's four significant bytes at Offset.
struct SampledEntry {
  std::uint32_t Gram;
  std::uint32_t Offset;
  std::uint8_t Pattern;  // index in the list
  std::uint8_t Next;     // next entry of the same hash, + 1; 0 ends the chain
};

// A dense pattern's anchor: one or two significant bytes at Offset.
struct Anchor {
  std::uint32_t Offset;
  std::uint8_t Pattern;
  std::uint8_t First;
  std::uint8_t Second;
};

struct ScanPlan {
  const Signature* Patterns = nullptr;
  std::size_t Count = 0;
  std::uint32_t MaxLength = 0;
  bool AddressByAddress = false;  // a pattern without a significant byte, or too many patterns
  bool HasEmptyPattern = false;   // length 0 matches even where memory is unreadable

  std::uint32_t Stride = 0;       // 0: no sampled pattern
  std::uint32_t MaxSampledOffset = 0;
  std::size_t EntryCount = 0;
  std::array<SampledEntry, MaxSampledEntries> Entries{};
  std::array<std::uint8_t, std::size_t{1} << HashBits> Heads{};  // first entry of a hash, + 1

  std::size_t PairCount = 0;  // anchors of two bytes
  std::size_t SingleCount = 0;  // anchors of one byte (no two adjacent significant bytes)
  std::array<Anchor, MaxScanPatterns> Pairs{};
  std::array<Anchor, MaxScanPatterns> Singles{};
  std::uint32_t MaxAnchorOffset = 0;
};

// The offset, for each residue modulo stride, of the rarest four significant bytes of s; false
// when a residue has none.
bool SampleOffsets(const Signature& s, std::uint32_t stride, std::array<std::uint32_t, 16>& offsets) {
  if (s.Length < GramLength) return false;
  std::array<std::uint32_t, 16> scores;
  scores.fill(~0u);
  for (std::uint32_t j = 0; j + GramLength <= s.Length; ++j) {
    if (!AllSignificant(s, j, GramLength)) continue;
    const std::uint32_t score = RunScore(s.Pattern + j, GramLength);
    const std::uint32_t r = j % stride;
    if (score < scores[r]) {
      scores[r] = score;
      offsets[r] = j;
    }
  }
  for (std::uint32_t r = 0; r < stride; ++r)
    if (scores[r] == ~0u) return false;
  return true;
}

void AddDenseAnchor(ScanPlan& plan, std::uint8_t index) {
  const Signature& s = plan.Patterns[index];
  std::uint32_t best = ~0u, bestOffset = 0;
  for (std::uint32_t k = 0; k + 2 <= s.Length; ++k) {
    if (!AllSignificant(s, k, 2)) continue;
    const std::uint32_t score = RunScore(s.Pattern + k, 2);
    if (score < best) best = score, bestOffset = k;
  }
  if (best != ~0u) {
    plan.Pairs[plan.PairCount++] = {bestOffset, index, s.Pattern[bestOffset], s.Pattern[bestOffset + 1]};
  } else {
    for (std::uint32_t k = 0; k < s.Length; ++k) {
      if (s.Mask[k] != SignificantByte) continue;
      const std::uint32_t score = RunScore(s.Pattern + k, 1);
      if (score < best) best = score, bestOffset = k;
    }
    plan.Singles[plan.SingleCount++] = {bestOffset, index, s.Pattern[bestOffset], 0};
  }
  plan.MaxAnchorOffset = std::max(plan.MaxAnchorOffset, bestOffset);
}

void BuildPlan(ScanPlan& plan, const Signature* patterns, std::size_t count) {
  plan.Patterns = patterns;
  plan.Count = count;
  for (std::size_t i = 0; i < count; ++i) {
    const Signature& s = patterns[i];
    plan.MaxLength = std::max(plan.MaxLength, s.Length);
    if (s.Length == 0) plan.HasEmptyPattern = true;
    bool anySignificant = false;
    for (std::uint32_t k = 0; k < s.Length && !anySignificant; ++k)
      anySignificant = s.Mask[k] == SignificantByte;
    if (!anySignificant) plan.AddressByAddress = true;
  }
  if (count > MaxScanPatterns) plan.AddressByAddress = true;
  if (plan.AddressByAddress) return;

  // The stride whose split between the two filters costs least.
  std::uint32_t bestCost = ~0u;
  for (std::uint32_t stride : SampleStrides) {
    std::uint32_t sampled = 0, dense = 0;
    std::array<std::uint32_t, 16> offsets;
    for (std::size_t i = 0; i < count; ++i) {
      if (SampleOffsets(patterns[i], stride, offsets) && (sampled + 1) * stride <= MaxSampledEntries)
        ++sampled;
      else
        ++dense;
    }
    const std::uint32_t cost = (sampled ? BlockBytes / stride : 0) +
                               (dense ? DensePassCost + DensePatternCost * dense : 0);
    if (cost < bestCost) bestCost = cost, plan.Stride = sampled ? stride : 0;
  }

  for (std::size_t i = 0; i < count; ++i) {
    const auto index = static_cast<std::uint8_t>(i);
    std::array<std::uint32_t, 16> offsets;
    if (plan.Stride && plan.EntryCount + plan.Stride <= MaxSampledEntries &&
        SampleOffsets(patterns[i], plan.Stride, offsets)) {
      for (std::uint32_t r = 0; r < plan.Stride; ++r) {
        SampledEntry& entry = plan.Entries[plan.EntryCount];
        std::memcpy(&entry.Gram, patterns[i].Pattern + offsets[r], GramLength);
        entry.Offset = offsets[r];
        entry.Pattern = index;
        std::uint8_t& head = plan.Heads[GramHash(entry.Gram)];
        entry.Next = head;
        head = static_cast<std::uint8_t>(++plan.EntryCount);
        plan.MaxSampledOffset = std::max(plan.MaxSampledOffset, offsets[r]);
      }
    } else {
      AddDenseAnchor(plan, index);
    }
  }
}

// The claim of an address: the site takes it unless already set.
bool Claim(const Signature& s, std::uint64_t address) {
  if (*s.Site != 0) return false;
  *s.Site = static_cast<std::uint32_t>(address);
  return true;
}

// MaskedEquals at an address of a readable run that ends at readEnd.
bool MatchesAt(const Signature& s, std::uint64_t address, std::uint64_t readEnd) {
  return address + s.Length <= readEnd &&
         MaskedCompareReadable(reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(address)),
                               s.Pattern, s.Mask, s.Length);
}

// Every pattern at every address of [from, to), inside a readable run that ends at readEnd.
ScanOutcome ScanAddressByAddress(const ScanPlan& plan, std::uint64_t from, std::uint64_t to,
                                 std::uint64_t readEnd) {
  for (std::uint64_t a = from; a < to; ++a)
    for (std::size_t i = 0; i < plan.Count; ++i)
      if (MatchesAt(plan.Patterns[i], a, readEnd)) {
        if (!Claim(plan.Patterns[i], a)) return ScanOutcome::DuplicateMatch;
        break;
      }
  return ScanOutcome::Finished;
}

// Addresses [from, to) whose first byte is unreadable: only an empty pattern matches there.
ScanOutcome ScanUnreadable(const ScanPlan& plan, std::uint64_t from, std::uint64_t to) {
  if (!plan.HasEmptyPattern) return ScanOutcome::Finished;
  for (std::uint64_t a = from; a < to; ++a)
    for (std::size_t i = 0; i < plan.Count; ++i)
      if (plan.Patterns[i].Length == 0) {
        if (!Claim(plan.Patterns[i], a)) return ScanOutcome::DuplicateMatch;
        break;
      }
  return ScanOutcome::Finished;
}

// The confirmed matches of one chunk, as address << 8 | pattern index: sorted, they are the
// order in which trying every pattern at every address meets them.
class MatchRecords {
 public:
  // False when the buffer is full.
  bool Add(std::uint64_t address, std::uint8_t pattern) {
    if (count_ == RecordCapacity) return false;
    keys_[count_++] = address << 8 | pattern;
    return true;
  }

  ScanOutcome Replay(const ScanPlan& plan) {
    std::sort(keys_.begin(), keys_.begin() + count_);
    std::uint64_t claimed = ~std::uint64_t{0};
    for (std::size_t i = 0; i < count_; ++i) {
      const std::uint64_t address = keys_[i] >> 8;
      if (address == claimed) continue;  // an earlier pattern of the list holds it
      claimed = address;
      if (!Claim(plan.Patterns[keys_[i] & 0xFF], address)) return ScanOutcome::DuplicateMatch;
    }
    return ScanOutcome::Finished;
  }

 private:
  std::array<std::uint64_t, RecordCapacity> keys_;
  std::size_t count_ = 0;
};

// Context of one chunk: candidate addresses [From, To), readable memory up to ReadEnd.
struct Chunk {
  std::uint64_t From;
  std::uint64_t To;
  std::uint64_t ReadEnd;
};

// A candidate of pattern index at address: confirmed by the compare, then recorded.
bool Confirm(const ScanPlan& plan, const Chunk& chunk, std::uint64_t address, std::uint8_t index,
             MatchRecords& records) {
  if (address < chunk.From || address >= chunk.To) return true;
  if (!MatchesAt(plan.Patterns[index], address, chunk.ReadEnd)) return true;
  return records.Add(address, index);
}

// The entries of a hash hit at the aligned address p: their candidates confirmed and recorded.
__attribute__((noinline)) bool ConfirmSampled(const ScanPlan& plan, const Chunk& chunk, std::uintptr_t p,
                                              std::uint32_t gram, std::uint8_t head, MatchRecords& records) {
  for (std::uint8_t e = head; e != 0; e = plan.Entries[e - 1].Next) {
    const SampledEntry& entry = plan.Entries[e - 1];
    if (entry.Gram != gram || p < entry.Offset) continue;
    if (!Confirm(plan, chunk, p - entry.Offset, entry.Pattern, records)) return false;
  }
  return true;
}

bool RunSampledFilter(const ScanPlan& plan, const Chunk& chunk, MatchRecords& records) {
  const std::uint32_t stride = plan.Stride;
  // Aligned addresses of candidates in [From, To) whose four bytes lie before ReadEnd.
  const std::uint64_t first = (chunk.From + stride - 1) / stride * stride;
  const std::uint64_t gramsEnd = chunk.ReadEnd >= GramLength ? chunk.ReadEnd - GramLength + 1 : 0;
  const std::uint64_t stop = std::min(chunk.To + plan.MaxSampledOffset, gramsEnd);
  if (first >= stop) return true;
  auto p = static_cast<std::uintptr_t>(first);
  auto n = static_cast<std::uint32_t>((stop - first + stride - 1) / stride);
  const std::uint8_t* heads = plan.Heads.data();
  const auto headAt = [heads](std::uintptr_t at) {
    std::uint32_t gram;
    std::memcpy(&gram, reinterpret_cast<const void*>(at), GramLength);
    return heads[GramHash(gram)];
  };
  const auto confirmAt = [&](std::uintptr_t at) {
    std::uint32_t gram;
    std::memcpy(&gram, reinterpret_cast<const void*>(at), GramLength);
    const std::uint8_t head = heads[GramHash(gram)];
    return head == 0 || ConfirmSampled(plan, chunk, at, gram, head, records);
  };
  // Four lookups a step, one branch for all four: hits are rare.
  for (; n >= 4; n -= 4, p += 4 * stride) {
    if ((headAt(p) | headAt(p + stride) | headAt(p + 2 * stride) | headAt(p + 3 * stride)) == 0) continue;
    for (std::uint32_t k = 0; k < 4; ++k)
      if (!confirmAt(p + k * stride)) return false;
  }
  for (; n != 0; --n, p += stride)
    if (!confirmAt(p)) return false;
  return true;
}

// The hits of one anchor among the 16 positions at p, given the bytes there and one further.
std::uint32_t AnchorHits(const Anchor& anchor, __m128i here, __m128i next, bool pair) {
  __m128i hit = _mm_cmpeq_epi8(here, _mm_set1_epi8(static_cast<char>(anchor.First)));
  if (pair) hit = _mm_and_si128(hit, _mm_cmpeq_epi8(next, _mm_set1_epi8(static_cast<char>(anchor.Second))));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(hit));
}

bool ConfirmHits(const ScanPlan& plan, const Chunk& chunk, const Anchor& anchor, std::uint64_t p,
                 std::uint32_t hits, MatchRecords& records) {
  for (; hits != 0; hits &= hits - 1) {
    const std::uint64_t position = p + static_cast<std::uint32_t>(__builtin_ctz(hits));
    if (position < anchor.Offset) continue;
    if (!Confirm(plan, chunk, position - anchor.Offset, anchor.Pattern, records)) return false;
  }
  return true;
}

// The anchors' hits among the 16 positions at p: their candidates confirmed and recorded.
__attribute__((noinline)) bool ConfirmBlock(const ScanPlan& plan, const Chunk& chunk, std::uintptr_t p, __m128i here,
                                            __m128i next, MatchRecords& records) {
  for (std::size_t d = 0; d < plan.PairCount; ++d)
    if (!ConfirmHits(plan, chunk, plan.Pairs[d], p, AnchorHits(plan.Pairs[d], here, next, true), records)) return false;
  for (std::size_t d = 0; d < plan.SingleCount; ++d)
    if (!ConfirmHits(plan, chunk, plan.Singles[d], p, AnchorHits(plan.Singles[d], here, next, false), records))
      return false;
  return true;
}

// The anchors' values, each byte in all 16 lanes.
struct AnchorVectors {
  __m128i PairFirst[MaxScanPatterns], PairSecond[MaxScanPatterns], SingleFirst[MaxScanPatterns];
};

// n blocks of 16 anchor positions from p on; Pairs > 0: that many pair anchors and no single
// ones, unrolled; Pairs 0: the plan's counts.
template <std::size_t Pairs>
bool RunDenseBlocks(const ScanPlan& plan, const Chunk& chunk, const AnchorVectors& v, std::uintptr_t p,
                    std::uint32_t n, MatchRecords& records) {
  const std::size_t pairs = Pairs ? Pairs : plan.PairCount, singles = Pairs ? 0 : plan.SingleCount;
  for (; n != 0; --n, p += BlockBytes) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    __m128i any = _mm_setzero_si128();
    for (std::size_t d = 0; d < pairs; ++d)
      any = _mm_or_si128(any, _mm_and_si128(_mm_cmpeq_epi8(here, v.PairFirst[d]), _mm_cmpeq_epi8(next, v.PairSecond[d])));
    for (std::size_t d = 0; d < singles; ++d) any = _mm_or_si128(any, _mm_cmpeq_epi8(here, v.SingleFirst[d]));
    if (_mm_movemask_epi8(any) != 0 && !ConfirmBlock(plan, chunk, p, here, next, records)) return false;
  }
  return true;
}

bool RunDenseFilter(const ScanPlan& plan, const Chunk& chunk, MatchRecords& records) {
  AnchorVectors v;
  for (std::size_t d = 0; d < plan.PairCount; ++d) {
    v.PairFirst[d] = _mm_set1_epi8(static_cast<char>(plan.Pairs[d].First));
    v.PairSecond[d] = _mm_set1_epi8(static_cast<char>(plan.Pairs[d].Second));
  }
  for (std::size_t d = 0; d < plan.SingleCount; ++d)
    v.SingleFirst[d] = _mm_set1_epi8(static_cast<char>(plan.Singles[d].First));

  // Anchor positions of candidates in [From, To); a block of 16 reads one byte beyond them.
  const std::uint64_t stop = std::min(chunk.To + plan.MaxAnchorOffset, chunk.ReadEnd);
  const std::uint64_t wanted = (stop - chunk.From + BlockBytes - 1) / BlockBytes;
  const std::uint64_t readable = chunk.ReadEnd >= chunk.From + BlockBytes + 1 ? (chunk.ReadEnd - chunk.From - BlockBytes - 1) / BlockBytes + 1 : 0;
  const auto blocks = static_cast<std::uint32_t>(std::min(wanted, readable));
  const auto from = static_cast<std::uintptr_t>(chunk.From);
  const std::size_t pairs = plan.PairCount, singles = plan.SingleCount;
  const bool complete = singles == 0 && pairs == 1   ? RunDenseBlocks<1>(plan, chunk, v, from, blocks, records)
                        : singles == 0 && pairs == 2 ? RunDenseBlocks<2>(plan, chunk, v, from, blocks, records)
                        : singles == 0 && pairs == 3 ? RunDenseBlocks<3>(plan, chunk, v, from, blocks, records)
                        : singles == 0 && pairs == 4 ? RunDenseBlocks<4>(plan, chunk, v, from, blocks, records)
                                                     : RunDenseBlocks<0>(plan, chunk, v, from, blocks, records);
  if (!complete) return false;
  const std::uint64_t p = chunk.From + std::uint64_t{BlockBytes} * blocks;
  // The last positions, byte by byte, reading nothing at or past ReadEnd.
  for (std::uint64_t at = p; at < stop; ++at) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(at));
    for (std::size_t d = 0; d < pairs; ++d) {
      const Anchor& anchor = plan.Pairs[d];
      if (bytes[0] == anchor.First && at + 1 < chunk.ReadEnd && bytes[1] == anchor.Second &&
          !ConfirmHits(plan, chunk, anchor, at, 1, records))
        return false;
    }
    for (std::size_t d = 0; d < singles; ++d) {
      const Anchor& anchor = plan.Singles[d];
      if (bytes[0] == anchor.First && !ConfirmHits(plan, chunk, anchor, at, 1, records)) return false;
    }
  }
  return true;
}

ScanOutcome ScanChunk(const ScanPlan& plan, const Chunk& chunk) {
  if (plan.AddressByAddress) return ScanAddressByAddress(plan, chunk.From, chunk.To, chunk.ReadEnd);
  MatchRecords records;
  const bool complete = (plan.Stride == 0 || RunSampledFilter(plan, chunk, records)) &&
                        (plan.PairCount + plan.SingleCount == 0 || RunDenseFilter(plan, chunk, records));
  if (!complete) return ScanAddressByAddress(plan, chunk.From, chunk.To, chunk.ReadEnd);
  return records.Replay(plan);
}

}  // namespace

ScanOutcome ScanPatterns(std::uint32_t start, std::uint32_t size, const Signature* patterns,
                         std::size_t count) {
  ScanPlan plan;
  BuildPlan(plan, patterns, count);
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{start} + size, AddressSpaceEnd);
  // A compare at the last address reads at most MaxLength - 1 bytes past the end.
  const std::uint64_t readLimit =
      std::min<std::uint64_t>(end + (plan.MaxLength ? plan.MaxLength - 1 : 0), AddressSpaceEnd);
  std::uint64_t at = start;
  while (at < end) {
    const std::uint64_t runEnd = ReadableRunEnd(at, readLimit);
    if (runEnd == at) {
      const std::uint64_t next = NextReadableAddress(at, end);
      if (ScanUnreadable(plan, at, next) == ScanOutcome::DuplicateMatch) return ScanOutcome::DuplicateMatch;
      at = next;
      continue;
    }
    const std::uint64_t segmentEnd = std::min(runEnd, end);
    for (std::uint64_t from = at; from < segmentEnd; from += ChunkSize) {
      const Chunk chunk{from, std::min(from + ChunkSize, segmentEnd), runEnd};
      if (ScanChunk(plan, chunk) == ScanOutcome::DuplicateMatch) return ScanOutcome::DuplicateMatch;
    }
    at = segmentEnd;
  }
  return ScanOutcome::Finished;
}

}  // namespace drav
