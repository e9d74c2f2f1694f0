// The patch writer: exact branch bytes, branches run as x86 code, page protection, refusal.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "modelgame/code_area.h"
#include "modelgame/register_probe.h"
#include "patching/patch_writer.h"
#include "tests/patching/exe_imports.h"

namespace patchingtest {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Ptr and Addr undo each other only for addresses that fit in 32 bits, which is the width the
// writer takes.
std::uint8_t* Ptr(std::uint32_t address) { return reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(address)); }
std::uint32_t Addr(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

// A site in the model's code area, at a fixed address so that displacements are literal.
constexpr std::uint32_t Site = modelgame::RequiredAreaBegin + 0x100;  // 0x00410100
// None of the bytes written in these tests is 0xA5, so each byte that is written, or wrongly left
// alone, shows up.
constexpr std::uint8_t Fill = 0xA5;
// Bytes checked on either side of the site. The longest branch here takes 7, which leaves at least
// 25 filled bytes after it to reveal a write that runs on.
constexpr std::uint32_t Margin = 32;

enum class Form { Call, Jump, BranchCall, BranchJump };

// Lets one table of cases drive all four entry points. The BranchCall and BranchJump forms pass
// the opcode themselves, E8 or E9, and must give the same layout of bytes as the two named
// functions.
bool Write(Form form, std::uint32_t site, std::uint32_t target, std::uint32_t nops) {
  switch (form) {
    case Form::Call: return drav::WriteGameCall(site, target, nops);
    case Form::Jump: return drav::WriteGameJump(site, target, nops);
    case Form::BranchCall: return drav::WriteGameBranch(0xE8, site, target, nops);
    case Form::BranchJump: return drav::WriteGameBranch(0xE9, site, target, nops);
  }
  // Reached only with a value outside the enum; the ASSERT_TRUE at the callers then fails.
  return false;
}

class Writer : public ::testing::Test {
 protected:
  void SetUp() override { modelgame::ClearCodeArea(); }
  // Fills the bytes around Site, so every byte the writer did not write is known.
  static void FillAroundSite() { std::memset(Ptr(Site - Margin), Fill, 2 * Margin); }
};

// The displacement is target - (site + 5) modulo 2^32, stored low byte first. For Site + 0x1000
// that is 0xFFB, written FB 0F 00 00. For target 0 it is 0 - 0x00410105 = 0xFFBEFEFB, written FB
// FE BE FF. The NOP count does not enter into it.
TEST_F(Writer, BranchBytes) {
  struct Case {
    const char* what;
    Form form;
    std::uint32_t target;
    std::uint32_t nops;
    Bytes bytes;
  } cases[] = {
      {"call forward", Form::Call, Site + 0x1000, 0, {0xE8, 0xFB, 0x0F, 0x00, 0x00}},
      {"jump forward", Form::Jump, Site + 0x1000, 0, {0xE9, 0xFB, 0x0F, 0x00, 0x00}},
      {"16 below the site: -21", Form::Call, Site - 16, 0, {0xE8, 0xEB, 0xFF, 0xFF, 0xFF}},
      {"16 below, one NOP", Form::Jump, Site - 16, 1, {0xE9, 0xEB, 0xFF, 0xFF, 0xFF, 0x90}},
      {"16 below, two NOPs", Form::Call, Site - 16, 2, {0xE8, 0xEB, 0xFF, 0xFF, 0xFF, 0x90, 0x90}},
      {"the next instruction: 0", Form::Jump, Site + 5, 2, {0xE9, 0x00, 0x00, 0x00, 0x00, 0x90, 0x90}},
      {"the site itself: -5", Form::Jump, Site, 0, {0xE9, 0xFB, 0xFF, 0xFF, 0xFF}},
      {"wraps below address 0", Form::Call, 0x00000000, 1, {0xE8, 0xFB, 0xFE, 0xBE, 0xFF, 0x90}},
      {"wraps above 0xFFFFFFFF", Form::Jump, 0xFFFFFFF0, 0, {0xE9, 0xEB, 0xFE, 0xBE, 0xFF}},
      {"largest forward", Form::Call, Site + 5 + 0x7FFFFFFF, 0, {0xE8, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"2^31 ahead, as -2^31", Form::Jump, Site + 5 + 0x80000000u, 2, {0xE9, 0x00, 0x00, 0x00, 0x80, 0x90, 0x90}},
      {"WriteGameBranch with E8", Form::BranchCall, Site + 0x20, 1, {0xE8, 0x1B, 0x00, 0x00, 0x00, 0x90}},
      {"WriteGameBranch with E9", Form::BranchJump, Site - 0x20, 2, {0xE9, 0xDB, 0xFF, 0xFF, 0xFF, 0x90, 0x90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FillAroundSite();
    ASSERT_TRUE(Write(c.form, Site, c.target, c.nops));
    Bytes expected(2 * Margin, Fill);
    // Index Margin in the expected bytes stands for Site, since the compared stretch begins Margin
    // bytes below it.
    std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + Margin);
    // Exactly 5 + NOP count bytes at the site; the bytes after them (the sixth with no NOP) untouched.
    EXPECT_EQ(Bytes(Ptr(Site - Margin), Ptr(Site + Margin)), expected);
  }
}

// The written branch, run: reaches a routine that sets EAX, and a CALL returns past its NOPs.
TEST_F(Writer, BranchesReachTheirTargetsWhenRun) {
  struct Case {
    const char* what;
    Form form;
    std::int32_t offset;  // of the target from the site
    std::uint32_t nops;
  } cases[] = {
      {"call forward", Form::Call, 0x400, 0},   {"call forward, 1 NOP", Form::Call, 0x400, 1},
      {"call back, 2 NOPs", Form::Call, -16, 2}, {"jump forward", Form::Jump, 0x1000, 0},
      {"jump back", Form::Jump, -0x2000, 2},
  };
  // Raised for each case, so a value left in EAX by an earlier run cannot pass for a routine that
  // was reached.
  std::uint32_t marker = 0x5EED0000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    modelgame::ClearCodeArea();
    // The extra 0x4000 leaves room below the site for the backward targets, the farthest being
    // 0x2000 lower. A negative offset is converted to unsigned and the sum wraps, which gives the
    // lower address.
    const std::uint32_t target = Site + 0x4000 + c.offset;
    const std::uint32_t site = Site + 0x4000;
    ++marker;
    // Target: B8 imm32 (MOV EAX,imm32); C3 (RET).
    std::uint8_t* t = Ptr(target);
    t[0] = 0xB8;
    std::memcpy(t + 1, &marker, 4);
    t[5] = 0xC3;
    // After the branch: 90 90 (NOPs, whether written or not), then C3 (RET) back to the probe.
    Ptr(site)[5] = 0x90;
    Ptr(site)[6] = 0x90;
    Ptr(site)[7] = 0xC3;
    ASSERT_TRUE(Write(c.form, site, target, c.nops));
    modelgame::ProbeCall call;
    call.Target = site;
    const modelgame::ProbeResult result = modelgame::RunProbe(call);
    EXPECT_EQ(result.Out.Eax, marker);
    EXPECT_EQ(result.EspDelta, 0);
  }
}

// Owns freshly allocated pages with a chosen protection, so that the protection tests do not alter
// the model's code area. Base() is null when the allocation failed, and the tests check that
// before using any page.
class Pages {
 public:
  Pages(std::uint32_t count, DWORD protect) : size_(count * PageSize()) {
    base_ = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, size_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (base_ != nullptr) {
      // Filled while the pages are still writable; the requested protection may forbid it
      // afterwards.
      std::memset(base_, Fill, size_);
      // VirtualProtect fails without a place to store the old protection, even when the caller has
      // no use for it.
      DWORD old = 0;
      VirtualProtect(base_, size_, protect, &old);
    }
  }
  ~Pages() {
    // MEM_RELEASE requires the base address of the allocation and a size of 0; it frees all the
    // pages together.
    if (base_ != nullptr) VirtualFree(base_, 0, MEM_RELEASE);
  }
  // A copy would hold the same base address and release it a second time.
  Pages(const Pages&) = delete;
  Pages& operator=(const Pages&) = delete;

  static std::uint32_t PageSize() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
  }
  std::uint8_t* Base() const { return base_; }
  std::uint8_t* Page(std::uint32_t n) const { return base_ + n * PageSize(); }
  // Gives the current protection of the page that holds the address. The structure starts zeroed,
  // so a failed query gives 0, which equals none of the protections compared here.
  static DWORD ProtectionOf(const void* address) {
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(address, &info, sizeof info);
    return info.Protect;
  }

 private:
  std::uint32_t size_;
  std::uint8_t* base_ = nullptr;
};

TEST(WriterProtection, PagesOfTheStretchBecomeReadWriteExecuteAndStaySo) {
  Pages pages(3, PAGE_EXECUTE_READ);
  ASSERT_NE(pages.Base(), nullptr);
  ASSERT_EQ(Pages::ProtectionOf(pages.Page(0)), static_cast<DWORD>(PAGE_EXECUTE_READ));
  // A branch across the boundary of pages 0 and 1.
  std::uint8_t* site = pages.Page(1) - 2;
  ASSERT_TRUE(drav::WriteGameCall(Addr(site), Addr(site) + 0x105, 2));
  EXPECT_EQ(Bytes(site - 1, site + 8), (Bytes{Fill, 0xE8, 0x00, 0x01, 0x00, 0x00, 0x90, 0x90, Fill}));
  EXPECT_EQ(Pages::ProtectionOf(pages.Page(0)), static_cast<DWORD>(PAGE_EXECUTE_READWRITE));
  EXPECT_EQ(Pages::ProtectionOf(pages.Page(1)), static_cast<DWORD>(PAGE_EXECUTE_READWRITE));
  EXPECT_EQ(Pages::ProtectionOf(pages.Page(2)), static_cast<DWORD>(PAGE_EXECUTE_READ)) << "beyond the stretch";

  // A page with neither write nor execute access must end up with both, even for a single byte.
  Pages readOnly(1, PAGE_READONLY);
  ASSERT_NE(readOnly.Base(), nullptr);
  const std::uint8_t byte = 0x00;
  ASSERT_TRUE(drav::WriteGameBytes(Addr(readOnly.Base() + 0x71), &byte, 1));
  EXPECT_EQ(readOnly.Base()[0x71], 0x00);
  EXPECT_EQ(readOnly.Base()[0x70], Fill);
  EXPECT_EQ(readOnly.Base()[0x72], Fill);
  EXPECT_EQ(Pages::ProtectionOf(readOnly.Base()), static_cast<DWORD>(PAGE_EXECUTE_READWRITE));
}

// The four writes are 0x10 apart, so write i is expected at at + 0x10 * i. The sizes are 5 plus
// the NOP count for the branches (5, 6, 7) and the given length, 6, for the plain bytes.
TEST(WriterProtection, OneRequestPerWriteForExactlyTheWrittenStretch) {
  Pages pages(1, PAGE_EXECUTE_READ);
  ASSERT_NE(pages.Base(), nullptr);
  const std::uint32_t at = Addr(pages.Base() + 0x40);
  const std::uint8_t six[6] = {0xDF, 0xE0, 0x9E, 0x90, 0x90, 0x77};
  ExeImports imports;
  ASSERT_TRUE(imports.Redirected());
  ASSERT_TRUE(drav::WriteGameCall(at, at + 0x100, 0));
  ASSERT_TRUE(drav::WriteGameJump(at + 0x10, at, 1));
  ASSERT_TRUE(drav::WriteGameCall(at + 0x20, at, 2));
  ASSERT_TRUE(drav::WriteGameBytes(at + 0x30, six, sizeof six));
  const std::vector<ProtectCall>& calls = imports.ProtectCalls();
  ASSERT_EQ(calls.size(), 4u) << "one request per write, none to restore the protection";
  const std::uint32_t sizes[4] = {5, 6, 7, 6};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].Address, at + 0x10 * i);
    EXPECT_EQ(calls[i].Size, sizes[i]);
    EXPECT_EQ(calls[i].NewProtect, static_cast<DWORD>(PAGE_EXECUTE_READWRITE));
    EXPECT_TRUE(calls[i].OldProtectGiven);
  }
  EXPECT_TRUE(imports.Messages().empty());
  // The page started without write access, so finding these bytes shows that the recorded request
  // also took effect. The Fill after them shows that the copy stopped at 6.
  EXPECT_EQ(Bytes(pages.Base() + 0x70, pages.Base() + 0x77), (Bytes{0xDF, 0xE0, 0x9E, 0x90, 0x90, 0x77, Fill}));
}

// A refusal of VirtualProtect: the message once per failed write, false, nothing copied. The page
// is writable, so a copy made despite the refusal would show.
TEST(WriterRefusal, MessageOnceFalseAndNothingCopied) {
  Pages pages(1, PAGE_EXECUTE_READWRITE);
  ASSERT_NE(pages.Base(), nullptr);
  const std::uint32_t at = Addr(pages.Base() + 0x80);
  // The lambdas capture nothing, so they convert to plain function pointers and the four entry
  // points fit one table.
  struct Case {
    const char* what;
    bool (*write)(std::uint32_t at);
  } cases[] = {
      {"bytes", [](std::uint32_t a) { return drav::WriteGameBytes(a, "\x00\x40\x1C\x46", 4); }},
      {"call", [](std::uint32_t a) { return drav::WriteGameCall(a, a + 0x100, 1); }},
      {"jump", [](std::uint32_t a) { return drav::WriteGameJump(a, a - 0x10, 0); }},
      {"branch", [](std::uint32_t a) { return drav::WriteGameBranch(0xE8, a, a, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New for each case, so the counts of requests and messages below start from zero.
    ExeImports imports;
    ASSERT_TRUE(imports.Redirected());
    imports.RefuseEveryCall();
    EXPECT_FALSE(c.write(at));
    // Compares the whole page and not just the site, so a copy to a wrong place would be found
    // too.
    EXPECT_EQ(Bytes(pages.Base(), pages.Base() + Pages::PageSize()), Bytes(Pages::PageSize(), Fill));
    ASSERT_EQ(imports.ProtectCalls().size(), 1u);
    ASSERT_EQ(imports.Messages().size(), 1u);
    const BoxCall& box = imports.Messages()[0];
    EXPECT_EQ(box.Text, WriteFailedText);
    EXPECT_EQ(box.Title, WriteFailedTitle);
    EXPECT_EQ(box.Flags, ErrorBox);
    EXPECT_EQ(box.Owner, nullptr);
  }
}

}  // namespace
}  // namespace patchingtest
