// Times the signature scan over 16 MB of compiled 32-bit code against one SSE2 pass over the same bytes.
#include <windows.h>

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sites/game_sites.h"
#include "sites/masked_compare.h"
#include "sites/signature_scan.h"
#include "sites/signature_table.h"

namespace {

// A multiple of 16, so FindByte covers the section to its last byte with no tail left over.
constexpr std::size_t SectionSize = std::size_t{16} << 20;
// StraightforwardMatches starts a comparison at each address up to the section's last byte, so its
// reads run past the end by up to a pattern's length.
constexpr std::size_t Slack = 64 * 1024;             // readable code after the section's end
// A search from the front meets the first pattern only after about 15.75 MB.
constexpr std::size_t PlantZone = 256 * 1024;        // the patterns lie in the section's last bytes
constexpr std::size_t LongestFillerRun = 32;         // longer runs of one byte are padding, not code
constexpr std::uint32_t UnlistedGameVersion = 0x09210000;  // newer perk-award form
// Odd, so that Median returns a true middle value, the 11th of 21.
constexpr int Rounds = 21;

// Returns an empty vector when the file can't be opened or read. A failed size query leaves the
// size at zero, which also ends up empty, and a short read cuts the vector to the bytes that
// arrived.
std::vector<std::uint8_t> ReadWholeFile(const std::wstring& path) {
  std::vector<std::uint8_t> bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  LARGE_INTEGER size{};
  GetFileSizeEx(file, &size);
  bytes.resize(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) read = 0;
  bytes.resize(read);
  CloseHandle(file);
  return bytes;
}

// Copied with memcpy because header offsets need not be aligned for T. A field past the end of the
// file reads as zero, so CodeOf can follow the headers of a truncated file without checking each
// one.
template <typename T>
T Field(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  T value{};
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// The raw bytes of a PE file's ".text" section, without runs of padding.
std::vector<std::uint8_t> CodeOf(const std::vector<std::uint8_t>& file) {
  std::vector<std::uint8_t> code;
  // 0x40 bytes is the whole DOS header, so the offset of the PE header at 0x3C is present.
  if (file.size() < 0x40 || file[0] != 'M' || file[1] != 'Z') return code;
  const auto nt = Field<std::uint32_t>(file, 0x3C);
  const auto count = Field<std::uint16_t>(file, nt + 6);
  // The section table follows the 4-byte signature, the 20-byte file header (0x18 together) and
  // the optional header, whose size is stored at +0x14. With the PE header at 0x80 and an optional
  // header of 0xE0 bytes it starts at 0x178.
  const std::size_t table = nt + 0x18 + Field<std::uint16_t>(file, nt + 0x14);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = table + 40 * i;
    // Six bytes are compared so that the terminating zero counts: a section named ".textbss" does
    // not match.
    if (entry + 40 > file.size() || std::memcmp(file.data() + entry, ".text\0", 6) != 0) continue;
    const std::size_t from = Field<std::uint32_t>(file, entry + 20);
    // The inner min keeps the subtraction from going below zero. A section that starts past the
    // end of the file gets size 0 and the loop below does not run.
    const std::size_t size = std::min<std::size_t>(Field<std::uint32_t>(file, entry + 16), file.size() - std::min(from, file.size()));
    for (std::size_t at = from; at < from + size;) {
      std::size_t run = 1;
      while (at + run < from + size && file[at + run] == file[at]) ++run;
      // A run is kept or dropped as a whole: 15 filler bytes between two functions stay, 200 zeros
      // at the section's end go.
      if (run < LongestFillerRun) code.insert(code.end(), file.begin() + at, file.begin() + at + run);
      at += run;
    }
  }
  return code;
}

// The code of every executable and DLL beside this one, repeated to fill size bytes.
std::vector<std::uint8_t> CompiledCode(std::size_t size, int& files) {
  wchar_t self[MAX_PATH];
  const std::wstring path(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
  // Keeps the trailing separator, so a pattern or file name can be appended directly.
  const std::wstring dir = path.substr(0, path.find_last_of(L"\\/") + 1);
  std::vector<std::uint8_t> all;
  files = 0;
  for (const wchar_t* kind : {L"*.exe", L"*.dll"}) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((dir + kind).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) continue;
    do {
      const std::vector<std::uint8_t> code = CodeOf(ReadWholeFile(dir + found.cFileName));
      // Files without usable code are not counted, so main can take a count of zero to mean that
      // there is nothing to scan.
      if (code.empty()) continue;
      all.insert(all.end(), code.begin(), code.end());
      ++files;
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  std::vector<std::uint8_t> filled(size);
  // Without the test for an empty source the step would be 0 and the loop endless. With 6 MB of
  // code, copies start at 0, 6 and 12 MB and the last one is cut to fit.
  for (std::size_t at = 0; at < size && !all.empty(); at += all.size())
    std::copy_n(all.begin(), std::min(all.size(), size - at), filled.begin() + at);
  return filled;
}

// The eleven patterns of a scan of gameVersion, in the order the scan tries them.
std::vector<drav::Signature> ScannedPatterns(std::uint32_t gameVersion) {
  std::vector<drav::Signature> patterns;
  // The two perk-award forms exclude each other. The caller must pass the same version to
  // ScanForSites, or the wrong form would be planted and expected.
  const std::size_t skipped = gameVersion <= drav::PerkVariantLimit ? drav::PerkAwardNewSignature : drav::PerkAwardOldSignature;
  for (std::size_t i = 0; i < drav::SignatureCount; ++i)
    if (i != skipped) patterns.push_back(drav::SignatureTable[i]);
  return patterns;
}

// The rarest byte value that no pattern holds, made absent from the code.
std::uint8_t RemoveAbsentByte(std::uint8_t* code, std::size_t size, const std::vector<drav::Signature>& patterns) {
  std::array<std::uint64_t, 256> counts{};
  for (std::size_t i = 0; i < size; ++i) ++counts[code[i]];
  // The highest possible count keeps min_element away from every byte value in a pattern, masked
  // positions included. Planting the patterns later therefore can't bring the absent byte back.
  for (const drav::Signature& s : patterns)
    for (std::uint32_t k = 0; k < s.Length; ++k) counts[s.Pattern[k]] = ~std::uint64_t{0};
  const auto absent = static_cast<std::uint8_t>(std::min_element(counts.begin(), counts.end()) - counts.begin());
  // Changes the code in place, so it has to run before the patterns are planted. For 255 the
  // replacement wraps to 0.
  for (std::size_t i = 0; i < size; ++i)
    if (code[i] == absent) code[i] = static_cast<std::uint8_t>(absent + 1);
  return absent;
}

// The reference pass: every 16 bytes compared with one byte value; the offset of the first hit.
__attribute__((noinline)) std::size_t FindByte(const std::uint8_t* bytes, std::size_t size, std::uint8_t value) {
  // The aligned load needs bytes on a 16-byte boundary, which VirtualAlloc's page-aligned memory
  // provides. A remainder of fewer than 16 bytes is not examined.
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
  for (std::size_t at = 0; at + 16 <= size; at += 16) {
    const __m128i block = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted));
    // The lowest set bit is the first match in the block: hits at bytes 3 and 7 give the mask 0x88
    // and the offset at + 3.
    if (hits != 0) return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
  }
  return size;
}

// Every pattern at every address: the scan without filters, for comparison.
__attribute__((noinline)) int StraightforwardMatches(const std::uint8_t* bytes, std::size_t size,
                                                     const std::vector<drav::Signature>& patterns) {
  // Counts addresses, not pattern hits: the break leaves an address after its first matching
  // pattern.
  int matches = 0;
  for (std::size_t a = 0; a < size; ++a)
    for (const drav::Signature& s : patterns)
      if (drav::MaskedCompareReadable(bytes + a, s.Pattern, s.Mask, s.Length)) {
        ++matches;
        break;
      }
  return matches;
}

// Run before each scan, so that an address found in an earlier round can't pass for a result of
// the current one.
void ClearSites() {
  for (std::uint32_t* site : {&drav::AwardSkillXpSite, &drav::RaiseSkillLevelsSite, &drav::XpForwarderSite,
                              &drav::FormulaClampSite, &drav::SkillMaxTestSite, &drav::PerkAwardSite,
                              &drav::LevelUpGainsSite, &drav::EnchantMagnitudeSite, &drav::EnchantChargesSite,
                              &drav::ActorLevelFn, &drav::StatGetterSite})
    *site = 0;
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  // The counter frequency is queried once, on the first call. At 10,000,000 ticks a second this is
  // 10,000, and a difference of 25,000 ticks gives 2.5 ms.
  static const double ticksPerMs = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1000.0;
  }();
  return static_cast<double>(to.QuadPart - from.QuadPart) / ticksPerMs;
}

// Sorts its own copy, so the caller's order is kept. The list must not be empty; with an even
// count the upper of the two middle values is returned.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  int files = 0;
  const std::vector<std::uint8_t> code = CompiledCode(SectionSize + Slack, files);
  auto* section = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, SectionSize + Slack, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (files == 0 || section == nullptr) {
    std::printf("no compiled code found beside the benchmark\n");
    return 1;
  }
  std::copy(code.begin(), code.end(), section);
  const std::vector<drav::Signature> patterns = ScannedPatterns(UnlistedGameVersion);
  const std::uint8_t absent = RemoveAbsentByte(section, SectionSize + Slack, patterns);

  // Each pattern once in the section's last bytes, its masked bytes taken from the code around.
  std::vector<std::uint32_t> planted;
  // The fixed seed gives the same plant offsets in every run.
  std::mt19937 random(7);
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    const drav::Signature& s = patterns[i];
    // Each of the 11 patterns gets a slot of 262144 / 11 = 23831 bytes and starts within the
    // slot's first 1024. Pattern 1 thus lies 23831 to 24854 bytes into the zone, and neighbours
    // can't overlap while a pattern is shorter than about 22 KB.
    const std::size_t offset = SectionSize - PlantZone + i * (PlantZone / patterns.size()) + random() % 1024;
    for (std::uint32_t k = 0; k < s.Length; ++k)
      if (s.Mask[k] != 0) section[offset + k] = s.Pattern[k];
    // Site variables hold 32-bit addresses, so the planted address is kept in the same form for
    // the comparison.
    planted.push_back(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(section + offset)));
  }
  const auto start = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(section));

  std::vector<double> scanTimes, referenceTimes;
  for (int round = 0; round < Rounds; ++round) {
    ClearSites();
    LARGE_INTEGER t0, t1, t2;
    QueryPerformanceCounter(&t0);
    const bool found = drav::ScanForSites(start, SectionSize, UnlistedGameVersion);
    // t1 both ends the scan's time and starts the reference pass's.
    QueryPerformanceCounter(&t1);
    const std::size_t hit = FindByte(section, SectionSize, absent);
    QueryPerformanceCounter(&t2);
    // The absent byte must not be found: a hit of SectionSize proves that the reference pass went
    // through the whole section instead of stopping early.
    if (!found || *patterns[0].Site != planted[0] || hit != SectionSize) {
      std::printf("round %d: the scan or the reference pass went wrong\n", round);
      return 1;
    }
    scanTimes.push_back(Milliseconds(t0, t1));
    referenceTimes.push_back(Milliseconds(t1, t2));
  }
  // The sites still hold the last round's results, because ClearSites runs only at the start of a
  // round.
  for (std::size_t i = 0; i < patterns.size(); ++i)
    if (*patterns[i].Site != planted[i]) {
      std::printf("pattern %zu found at 0x%08X, planted at 0x%08X\n", i, *patterns[i].Site, planted[i]);
      return 1;
    }

  LARGE_INTEGER t0, t1;
  QueryPerformanceCounter(&t0);
  const int matches = StraightforwardMatches(section, SectionSize, patterns);
  QueryPerformanceCounter(&t1);

  const double scan = Median(scanTimes), reference = Median(referenceTimes);
  std::printf("section: %zu MB of code from %d compiled files, %zu patterns planted in its last %zu KB\n",
              SectionSize >> 20, files, patterns.size(), PlantZone >> 10);
  std::printf("scan: %.3f ms (median of %d rounds)\n", scan, Rounds);
  std::printf("reference pass: %.3f ms (median of %d rounds, SSE2, 16 bytes a step)\n", reference, Rounds);
  std::printf("straightforward loop: %.1f ms (one run, %d matches, %.0f times the reference pass)\n",
              Milliseconds(t0, t1), matches, Milliseconds(t0, t1) / reference);
  // 2.00 means that the scan took twice as long as one pass over the same bytes.
  std::printf("ratio: %.2f\n", scan / reference);
  return 0;
}
