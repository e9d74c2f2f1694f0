// MaskedEquals: the masked rule, the group and tail bytes, and the edge of readable memory.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "sites/readable_memory.h"
#include "sites/signature_scan.h"
#include "tests/sites/fault_probe.h"
#include "tests/sites/guarded_memory.h"
#include "tests/sites/reference_scan.h"

namespace sitestest {
namespace {

// Checks the masked compare and the helpers that find readable memory, first with fixed bytes and
// then at the edge of a page that faults. Guarded memory puts that edge at a known address, so a
// compare can be moved across it one byte at a time. A randomised test sets the compare against a
// reference that catches the faults of its own reads. The last test checks the run and range
// helpers directly.
std::uintptr_t AddressOf(const std::uint8_t* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(MaskedEquals, AppliesTheMaskToGroupsAndTailBytes) {
  const std::vector<std::uint8_t> memory{0x55, 0x8B, 0xEC, 0x83, 0xE4, 0xF8, 0x51, 0x53, 0x8B};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> pattern, mask;
    bool equal;
  };
  // A byte matches when memory AND mask equals the pattern byte: 0x55 & 0xF0 is 0x50. The pattern
  // itself is not masked, so 0x01 under mask 0x00 is compared with 0 and fails. Bytes go in groups
  // of four with the rest as tail, so the nine-byte case has two groups and one tail byte.
  const std::vector<Case> cases{
      {"length 0", {}, {}, true},
      {"identical tail only", {0x55, 0x8B, 0xEC}, {0xFF, 0xFF, 0xFF}, true},
      {"one group", {0x55, 0x8B, 0xEC, 0x83}, {0xFF, 0xFF, 0xFF, 0xFF}, true},
      {"group and tail", {0x55, 0x8B, 0xEC, 0x83, 0xE4, 0xF8, 0x51, 0x53, 0x8B}, std::vector<std::uint8_t>(9, 0xFF), true},
      {"significant byte differs in a group", {0x55, 0x8B, 0xED, 0x83, 0xE4}, std::vector<std::uint8_t>(5, 0xFF), false},
      {"significant byte differs in the tail", {0x55, 0x8B, 0xEC, 0x83, 0xE4, 0xF9}, std::vector<std::uint8_t>(6, 0xFF), false},
      {"masked bytes ignored", {0x55, 0x00, 0xEC, 0x00, 0x00, 0xF8}, {0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF}, true},
      {"a fully masked group", {0x00, 0x00, 0x00, 0x00, 0xE4}, {0x00, 0x00, 0x00, 0x00, 0xFF}, true},
      {"partial mask bits", {0x50, 0x8B}, {0xF0, 0xFF}, true},
      {"masked byte with a non-zero pattern byte never matches", {0x55, 0x01}, {0xFF, 0x00}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(drav::MaskedEquals(AddressOf(memory.data()), c.pattern.data(), c.mask.data(),
                                 static_cast<std::uint32_t>(c.pattern.size())),
              c.equal)
        << c.what;
}

TEST(MaskedEquals, ReadsEveryByteUpToTheEdgeOfReadableMemory) {
  GuardedMemory memory(1);
  const std::vector<std::uint8_t> pattern(8, 0), fullMask(8, 0xFF), noMask(8, 0);
  // Zeroed pages: all-zero patterns match wherever all their bytes are readable.
  for (std::uint32_t length = 1; length <= 8; ++length) {
    // The last address at which length bytes still fit: for length 3 it is End() - 3. One byte
    // further, the final byte lies in the faulting page.
    const std::uint8_t* lastFit = memory.End() - length;
    EXPECT_TRUE(drav::MaskedEquals(AddressOf(lastFit), pattern.data(), fullMask.data(), length)) << length;
    EXPECT_FALSE(drav::MaskedEquals(AddressOf(lastFit + 1), pattern.data(), fullMask.data(), length)) << length;
    // A masked byte is read too: the one beyond the edge makes the compare a mismatch.
    EXPECT_FALSE(drav::MaskedEquals(AddressOf(lastFit + 1), pattern.data(), noMask.data(), length)) << length;
  }
  // With length 0 nothing is read, so even an unreadable address compares equal.
  EXPECT_TRUE(drav::MaskedEquals(AddressOf(memory.End()), pattern.data(), fullMask.data(), 0));
  EXPECT_FALSE(drav::MaskedEquals(0, pattern.data(), noMask.data(), 1));
  // 0xFFFFFFFE + 4 runs past the 32-bit address space, and must not wrap round to low addresses.
  EXPECT_FALSE(drav::MaskedEquals(0xFFFFFFFE, pattern.data(), noMask.data(), 4));
}

TEST(MaskedEquals, GuardPageIsUnreadableAndStaysGuarded) {
  GuardedMemory memory(1, PAGE_READWRITE | PAGE_GUARD);
  const std::vector<std::uint8_t> pattern(4, 0), mask(4, 0xFF);
  // The compare starts two bytes before the guard page and reaches two bytes into it.
  EXPECT_FALSE(drav::MaskedEquals(AddressOf(memory.End() - 2), pattern.data(), mask.data(), 4));
  EXPECT_FALSE(drav::MaskedEquals(AddressOf(memory.End()), pattern.data(), mask.data(), 4));
  // Windows clears PAGE_GUARD on the first access to such a page, so a flag that is still set
  // proves the compare never touched it.
  EXPECT_TRUE(memory.Protection(1) & PAGE_GUARD);
}

// Against compares that read memory and catch the fault, at random places around the edge.
TEST(MaskedEquals, AgreesWithFaultingReadsAroundTheEdge) {
  GuardedMemory memory(2);
  // The fixed seed repeats the same sequence in each run, so a failing round can be reproduced.
  std::mt19937 random(4);
  // Only the values 0 to 3 occur, which keeps matches frequent. The bytes have to be written
  // before the first page becomes read-only.
  for (std::size_t i = 0; i < memory.Size(); ++i) memory.Begin()[i] = static_cast<std::uint8_t>(random() % 4);
  memory.Protect(0, PAGE_READONLY);  // read-only is readable
  int matches = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::uint32_t length = random() % 13;
    // From 16 bytes before the edge to 7 after it, with lengths of 0 to 12: some compares stay in
    // readable memory, some cross the edge and some start beyond it.
    const std::uint8_t* at = memory.End() - 16 + random() % 24;
    std::vector<std::uint8_t> pattern(length), mask(length);
    for (std::uint32_t k = 0; k < length; ++k) {
      mask[k] = random() % 4 == 0 ? 0x00 : 0xFF;
      // Clearing the masked pattern bytes is what lets them match at all.
      pattern[k] = static_cast<std::uint8_t>(random() % 4) & mask[k];
    }
    const bool expected = ReferenceMaskedEquals(AddressOf(at), pattern.data(), mask.data(), length);
    ASSERT_EQ(drav::MaskedEquals(AddressOf(at), pattern.data(), mask.data(), length), expected)
        << "round " << round << " offset " << (at - memory.Begin()) << " length " << length;
    matches += expected;
  }
  // Keeps the agreement from resting on mismatches alone.
  EXPECT_GT(matches, 500);  // both outcomes were met often
}

TEST(ReadableMemory, RunsEndAtTheFirstUnreadablePage) {
  GuardedMemory memory(3);
  // A run may cross pages of different protection as long as each can be read.
  memory.Protect(1, PAGE_EXECUTE_READ);
  const std::uint64_t begin = memory.Address(0);
  // The second argument caps the result, even where readable memory goes on.
  EXPECT_EQ(drav::ReadableRunEnd(begin + 5, begin + 10), begin + 10);
  EXPECT_EQ(drav::ReadableRunEnd(begin + 5, begin + 5 * PageSize), begin + 3 * PageSize);
  memory.Protect(1, PAGE_NOACCESS);
  EXPECT_EQ(drav::ReadableRunEnd(begin + 5, begin + 5 * PageSize), begin + PageSize);
  // A start that is itself unreadable comes back unchanged, as an empty run.
  EXPECT_EQ(drav::ReadableRunEnd(begin + PageSize, begin + 5 * PageSize), begin + PageSize);
  // Skips from the middle of the unreadable page to the start of the next readable one; when there
  // is none before the limit, the limit is returned, as in the next check.
  EXPECT_EQ(drav::NextReadableAddress(begin + PageSize + 7, begin + 5 * PageSize), begin + 2 * PageSize);
  EXPECT_EQ(drav::NextReadableAddress(begin + 3 * PageSize, begin + 3 * PageSize + 9), begin + 3 * PageSize + 9);
  EXPECT_TRUE(drav::IsReadableRange(begin + 2 * PageSize, PageSize));
  EXPECT_FALSE(drav::IsReadableRange(begin + 2 * PageSize, PageSize + 1));
  // The end, 0x100001000, lies beyond 4 GiB.
  EXPECT_FALSE(drav::IsReadableRange(0xFFFFF000, 0x2000));
}

}  // namespace
}  // namespace sitestest
