// The installation through the real DLL on the model game: Load writes the enabled features'
// patches, leading into the DLL's own code; a refused VirtualProtect of the DLL shows the message
// once and fails Load; the formula caps that the DLL installed run in the model.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "modelgame/register_probe.h"
#include "tests/patching/exe_imports.h"
#include "tests/patching/install_case.h"
#include "tests/support/plugin_host.h"
#include "tests/support/temp_dir.h"

namespace patchingtest {
namespace {

using modelgame::Game;

// The DLL's VirtualProtect: forwarded, or refused from a chosen call on (counted from 1).
struct DllProtect {
  // What RedirectImport returned in Start; Protect forwards through it. The state is static
  // because a plain WINAPI callback receives no object.
  static inline void* real = nullptr;
  // Counts refused calls as well as forwarded ones.
  static inline std::size_t calls = 0;
  static inline std::size_t refuseFrom = 0;  // 0: none
  static inline std::size_t refuseOnly = 0;  // 0: none

  static BOOL WINAPI Protect(LPVOID address, SIZE_T size, DWORD protect, PDWORD old) {
    ++calls;
    // The count is already at least 1 here, so a refuseOnly of 0 never matches, while refuseFrom
    // needs its own test for 0 because every count is >= 0.
    if ((refuseFrom != 0 && calls >= refuseFrom) || calls == refuseOnly) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    return reinterpret_cast<BOOL(WINAPI*)(LPVOID, SIZE_T, DWORD, PDWORD)>(real)(address, size, protect, old);
  }
};

// Half-open: {0x1000, 0x2000} holds four bytes at 0x1FFC but not at 0x1FFD. The default range
// holds no byte.
struct Range {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  bool Holds(std::uint32_t address, std::uint32_t size = 1) const { return address >= begin && address + size <= end; }
};

// A module handle is the image's load address, where the DOS header lies; its e_lfanew leads to
// the NT headers, which give the size in memory.
Range ImageOf(HMODULE module) {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(reinterpret_cast<const std::uint8_t*>(module) + dos->e_lfanew);
  const std::uint32_t base = Addr(module);
  return {base, base + nt->OptionalHeader.SizeOfImage};
}

Range CodeSectionOf(HMODULE module) {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(reinterpret_cast<const std::uint8_t*>(module) + dos->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  // A section name fills up to eight bytes and has no terminator when it uses all of them, so the
  // comparison stops at eight.
  for (unsigned i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section)
    if (std::strncmp(reinterpret_cast<const char*>(section->Name), ".text", 8) == 0)
      return {Addr(module) + section->VirtualAddress, Addr(module) + section->VirtualAddress + section->Misc.VirtualSize};
  // An empty range means no such section; ExpectDllWrites stops on its zero begin.
  return {};
}

// Copied bytewise because operands inside instructions need not be aligned.
std::uint32_t WordAt(std::uint32_t address) {
  std::uint32_t word;
  std::memcpy(&word, Ptr(address), 4);
  return word;
}

// A test calls Start, sets any refusal, then calls QueryAndLoad and checks the messages and the
// code area. Start must come first: it builds the host and takes the snapshot that later
// comparisons use.
class DllInstall : public ::testing::Test {
 protected:
  void TearDown() override { host.reset(); }

  // A fresh DLL (every variable at its load value) over a freshly laid out model of the version.
  void Start(std::uint32_t version, const std::string& general, const std::string& sections = "") {
    layoutCase = {"table", version, false,
                  version <= drav::PerkVariantLimit ? modelgame::PerkForm::Older : modelgame::PerkForm::Newer};
    layout = LayOutCase(layoutCase);
    // Taken after the layout and before Load, so that every later difference is the DLL's work.
    before = CodeArea();
    // The general text lands inside [General], so it may hold only that section's keys; other
    // sections follow in the second string.
    dir.Write(L"SKSE_Drav_Halvorn.ini", "[General]\niIniFileVersion=3\nbEnabled=1\n" + general + sections);
    host.reset();
    host.emplace();
    host->ReportModulePath(dir.Path() + L"SKSE_Drav_Halvorn.dll");
    // The counters are static and outlive a host, so each start clears them. A test must therefore
    // set its refusals after Start.
    DllProtect::calls = 0;
    DllProtect::refuseFrom = 0;
    DllProtect::refuseOnly = 0;
    DllProtect::real = host->RedirectImport("kernel32.dll", "VirtualProtect", reinterpret_cast<void*>(&DllProtect::Protect));
    // A failed ASSERT leaves only Start itself, which is why callers check HasFatalFailure.
    ASSERT_NE(DllProtect::real, nullptr) << "the DLL imports VirtualProtect";
  }

  bool QueryAndLoad() {
    const drav::HostRecord record = testhost::MakeRecord(layoutCase.GameVersion);
    EXPECT_TRUE(host->Query(record));
    return host->Load(record);
  }

  // The DLL made exactly these writes and changed nothing else: the places, opcodes, NOPs and
  // byte writes as planned; every branch target in the DLL's code, one per entry point; the
  // limit's address inside the DLL, holding 10000.0.
  void ExpectDllWrites(const std::vector<int>& numbers) {
    // This plan holds addresses of the test executable's own hooks and limit. The DLL has its own
    // copies, so branch targets and the limit's address cannot be compared byte for byte.
    const std::vector<PlannedWrite> planned = PlannedWrites(layout);
    const Range image = ImageOf(host->Module());
    const Range code = CodeSectionOf(host->Module());
    ASSERT_NE(code.begin, 0u);
    // Starts as the snapshot and receives each checked write; the final comparison then exposes
    // any change elsewhere.
    Bytes expected = before;
    std::map<std::uint32_t, std::uint32_t> dllEntryOf;  // the test executable's entry -> the DLL's
    std::set<std::uint32_t> dllEntries;
    for (int number : numbers) {
      SCOPED_TRACE(::testing::Message() << "write " << number);
      const PlannedWrite& write = FindWrite(planned, number);
      const Bytes actual(Ptr(write.Place), Ptr(write.Place) + write.Written.size());
      if (number == 9) {
        const std::uint32_t limit = WordAt(write.Place);
        ASSERT_TRUE(image.Holds(limit, 4)) << std::hex << limit;
        float value;
        std::memcpy(&value, Ptr(limit), 4);
        EXPECT_EQ(value, 10000.0f);
      } else if (number == 10 || number == 14) {
        // These bytes are constants without an address, so they must match in full.
        EXPECT_EQ(actual, write.Written);
      } else {
        EXPECT_EQ(actual[0], write.Written[0]) << "opcode";
        EXPECT_EQ(Bytes(actual.begin() + 5, actual.end()), Bytes(write.Written.begin() + 5, write.Written.end())) << "NOPs";
        // The displacement counts from the end of the five-byte branch and wraps for backward
        // targets: at place 0x1000, 0xFFFFFFFB leads to 0x1005 - 5 = 0x1000.
        const std::uint32_t dllTarget = write.Place + 5 + WordAt(write.Place + 1);
        std::uint32_t exeTarget;
        std::memcpy(&exeTarget, write.Written.data() + 1, 4);
        exeTarget += write.Place + 5;
        EXPECT_TRUE(code.Holds(dllTarget)) << std::hex << dllTarget;
        // emplace keeps the first target seen. Writes 1 to 4 share one hook, so the later three
        // must lead to the same DLL address as the first.
        const auto [it, fresh] = dllEntryOf.emplace(exeTarget, dllTarget);
        EXPECT_EQ(it->second, dllTarget) << "one target per entry point";
        if (fresh) {
          EXPECT_TRUE(dllEntries.insert(dllTarget).second) << "another entry point's target";
        }
      }
      // Apply uses only the place and the bytes, so the last two fields can stay empty.
      Apply(expected, PlannedWrite{number, write.Place, actual, 0, {}});
    }
    ExpectCodeArea(expected);
  }

  void ExpectOneWriteFailedMessage() {
    // Must be fatal, because the next line reads the first element.
    ASSERT_EQ(host->Messages().size(), 1u);
    const testhost::MessageRecord& box = host->Messages()[0];
    EXPECT_EQ(box.Text, WriteFailedText);
    EXPECT_EQ(box.Title, WriteFailedTitle);
    EXPECT_EQ(box.Flags, ErrorBox);
    EXPECT_EQ(box.Owner, nullptr);
  }

  testhost::TempDir dir;
  std::optional<testhost::PluginHost> host;
  LayoutCase layoutCase{};
  modelgame::ModelLayout layout;
  Bytes before;
};

// The final newline matters: Start appends further sections directly to this text.
const char AllSwitchesOn[] =
    "bUseSkillFormulaCaps=1\nbUseSkillCaps=1\nbUseSkillExpGainMults=1\nbUsePCLevelSkillExpMults=1\n"
    "bUsePerksAtLevelUp=1\nbUseHealthAtLevelUp=1\nbUseMagickaAtLevelUp=1\nbUseStaminaAtLevelUp=1\n"
    "bUseCarryWeightAtHealthLevelUp=1\nbUseCarryWeightAtMagickaLevelUp=1\nbUseCarryWeightAtStaminaLevelUp=1\n"
    "bUseEnchanterCaps=1\n";

TEST_F(DllInstall, LoadWritesTheEnabledFeatures) {
  // With all switches on there are sixteen writes, not seventeen, because a version takes either
  // perk write 11 or 12.
  struct Case {
    std::uint32_t version;
    const char* general;
    std::vector<int> writes;
  } cases[] = {
      {0x09200000, AllSwitchesOn, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17}},
      {0x051A0000, AllSwitchesOn, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17}},
      {0x06570000, "bUseSkillExpGainMults=1\n", {5, 6}},
      {0x07070000, "bUseSkillFormulaCaps=1\nbUseEnchanterCaps=1\n", {8, 9, 10, 16, 17}},
      {0x08970000, "bUseStaminaAtLevelUp=1\nbUseCarryWeightAtMagickaLevelUp=1\n", {13, 14, 15}},
      {0x091D0000, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.version << " " << c.general);
    Start(c.version, c.general);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(QueryAndLoad());
    EXPECT_TRUE(host->Messages().empty());
    // One call per write, so a second call to restore the old protection would fail this check.
    EXPECT_EQ(DllProtect::calls, c.writes.size());
    ExpectDllWrites(c.writes);
  }
}

TEST_F(DllInstall, RefusedProtectionFailsLoadWithOneMessage) {
  Start(0x09200000, AllSwitchesOn);
  ASSERT_FALSE(HasFatalFailure());
  DllProtect::refuseFrom = 1;
  EXPECT_FALSE(QueryAndLoad());
  ExpectOneWriteFailedMessage();
  EXPECT_EQ(DllProtect::calls, 1u) << "nothing tried after the first refusal";
  ExpectCodeArea(before);
}

TEST_F(DllInstall, WritesBeforeTheRefusedOneStay) {
  // Write 9 is the second: write 8 stays, write 10 and the later blocks are not made.
  Start(0x09200000, "bUseSkillFormulaCaps=1\nbUsePerksAtLevelUp=1\nbUseHealthAtLevelUp=1\nbUseEnchanterCaps=1\n");
  ASSERT_FALSE(HasFatalFailure());
  // Only write 9's call is refused. A third call would be forwarded, so the count of 2 below shows
  // that the DLL stopped by itself.
  DllProtect::refuseOnly = 2;
  EXPECT_FALSE(QueryAndLoad());
  ExpectOneWriteFailedMessage();
  EXPECT_EQ(DllProtect::calls, 2u);
  ExpectDllWrites({8});
}

// The getter hook and the clamp's limit that the DLL installed: the player's Smithing is capped at
// its formula cap and passes the game's clamp, another owner's value only meets the raised limit.
TEST_F(DllInstall, FormulaCapsRunInTheModel) {
  constexpr std::uint32_t Smithing = 10;
  Start(0x09200000, "bUseSkillFormulaCaps=1\n", "[SkillFormulaCaps]\niSmithing=500\n");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(QueryAndLoad());
  EXPECT_TRUE(host->Messages().empty());
  static modelgame::StatOwner other;
  // Static storage keeps its contents, so it is cleared first; that also clears the vtable
  // pointer, which is then set to the model's.
  other = {};
  other.Vtable = Game.StatOwnerVtable;
  // Runs the game's clamp with the owner in ECX and the stat id on the stack. The modifier is
  // zeroed so that the base alone is the value. The lambda returns a float, which rules out
  // ASSERT; an empty x87 stack gives -1, which no check expects.
  const auto clamp = [&](modelgame::StatOwner& owner, float value) {
    owner.Base[Smithing] = value;
    owner.Modifier[Smithing] = 0.0f;
    modelgame::ProbeCall call;
    call.Target = layout.Sites.FormulaClamp;
    call.In.Ecx = Addr(&owner);
    call.Stack = {Smithing};
    const modelgame::ProbeResult result = modelgame::RunProbe(call);
    EXPECT_EQ(result.EspDelta, 4);
    EXPECT_EQ(result.X87.size(), 1u);
    return result.X87.empty() ? -1.0f : static_cast<float>(result.X87[0]);
  };
  // The cap turns 700 into 500, which is below the raised limit of 10000 and so passes the clamp.
  EXPECT_EQ(clamp(Game.Player.Stats, 700.0f), 500.0f);
  EXPECT_EQ(clamp(Game.Player.Stats, 320.0f), 320.0f);
  // The configured cap does not apply to this owner, and 700 is still below 10000.
  EXPECT_EQ(clamp(other, 700.0f), 700.0f);
  EXPECT_EQ(clamp(other, 10000.0f), 100.0f) << "at the raised limit the game's clamp still gives 100";
}

}  // namespace
}  // namespace patchingtest
