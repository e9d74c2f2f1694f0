// Load through the real DLL: the full read, the file-version warning, bEnabled and the results.
#include "modelgame/layout.h"
#include "tests/host/host_test_support.h"

namespace hosttest {
namespace {

using testhost::MakeRecord;

// Counts the DLL's calls of GetModuleHandleW: the code-section finder's first step.
int moduleHandleCalls = 0;
// What RedirectImport returned, kept so that the counting function can pass each call on. It has
// to be set before the DLL makes its first call through the redirected import.
void* realModuleHandle = nullptr;
// Signature and calling convention must match the real function exactly: under WINAPI on 32-bit
// x86 the called function removes the arguments from the stack.
HMODULE WINAPI CountingModuleHandle(LPCWSTR name) {
  ++moduleHandleCalls;
  return reinterpret_cast<HMODULE(WINAPI*)(LPCWSTR)>(realModuleHandle)(name);
}

// Query has recorded the temp directory as the DLL's own, as the host's first call does.
class Load : public PluginCase {
 protected:
  // The base constructor has already reported the module path, so this Query can record it. The
  // checks are EXPECT because the ASSERT macros return from the function, which a constructor does
  // not allow.
  Load() {
    moduleHandleCalls = 0;
    realModuleHandle = host.RedirectImport("kernel32.dll", "GetModuleHandleW", reinterpret_cast<void*>(&CountingModuleHandle));
    EXPECT_TRUE(host.Query(MakeRecord()));
    EXPECT_TRUE(host.Messages().empty());
  }
};

// With no file there is no version 3 either, so the missing-file message is followed by the
// version warning. Neither makes Load fail.
TEST_F(Load, KnownVersionWithoutSettingsFile) {
  EXPECT_TRUE(host.Load(MakeRecord())) << "bEnabled is off by default";
  EXPECT_EQ(Texts(), (std::vector<std::wstring>{MissingFileText, WrongVersionText}));
  EXPECT_EQ(host.Messages()[1].Title, TitlePluginWarning);
  EXPECT_EQ(host.Messages()[1].Flags, WarningBox);
  EXPECT_EQ(moduleHandleCalls, 0);
}

// The value is compared as a number, not as text: "$3" and "+03" both read as 3 and pass without a
// warning. A wrong version only warns, and Load still returns true.
TEST_F(Load, WarnsOnAnyFileVersionButThree) {
  struct Case {
    const char* version;
    bool warned;
  } cases[] = {{"3", false}, {"$3", false}, {"+03", false}, {"2", true}, {"4", true}, {"0", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    // One DLL serves all rows, so messages left from the row before would be counted again.
    host.ClearMessages();
    WriteIni(std::string("[General]\niIniFileVersion=") + c.version + "\nbEnabled=0\n");
    EXPECT_TRUE(host.Load(MakeRecord()));
    EXPECT_EQ(Texts(), c.warned ? std::vector<std::wstring>{WrongVersionText} : std::vector<std::wstring>{});
  }
}

// Each row is decided by the first condition that applies: bEnabled=0 gives true even for an
// unlisted version, a known version gives true whatever bAutoUpdate says, and an unlisted one
// without bAutoUpdate gives false. No row expects a scan, so the counter must stay at 0
// throughout.
TEST_F(Load, ResultsByTheFirstConditionThatHolds) {
  struct Case {
    const char* ini;
    std::uint32_t version;
    bool result;
    bool scans;
  } cases[] = {
      {"bEnabled=0\nbAutoUpdate=1\n", UnlistedVersion, true, false},  // switched off: no scan
      {"bEnabled=1\nbAutoUpdate=0\n", UnlistedVersion, false, false},  // unlisted, no auto-update: silent false
      {"bEnabled=1\nbAutoUpdate=0\n", 0x09200000, true, false},        // known: the table, no scan
      {"bEnabled=1\nbAutoUpdate=1\n", 0x051A0000, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    host.ClearMessages();
    moduleHandleCalls = 0;
    WriteIni(std::string("[General]\niIniFileVersion=3\n") + c.ini);
    EXPECT_EQ(host.Load(MakeRecord(c.version)), c.result);
    EXPECT_TRUE(host.Messages().empty());
    EXPECT_EQ(moduleHandleCalls > 0, c.scans);
  }
}

// Load reads the file again and goes by what it finds then, not by the answer Query gave. The
// refusal is silent here, unlike the one from Query.
TEST_F(Load, AutoUpdateSwitchedOffBetweenQueryAndLoad) {
  WriteIni("[General]\niIniFileVersion=3\nbEnabled=1\nbAutoUpdate=1\n");
  EXPECT_TRUE(host.Query(MakeRecord(UnlistedVersion)));
  WriteIni("[General]\niIniFileVersion=3\nbEnabled=1\nbAutoUpdate=0\n");
  EXPECT_FALSE(host.Load(MakeRecord(UnlistedVersion)));
  EXPECT_TRUE(host.Messages().empty());
}

TEST_F(Load, UnreadableFileFailsWithTheReadError) {
  WriteIni("[General]\niIniFileVersion=3\nbEnabled=1\n");
  // Share mode 0 makes every other open of the file fail while this handle is open, even within
  // the same process. The file exists but cannot be read, which must give false, where a missing
  // file gives true.
  const HANDLE lock = CreateFileW(dir.File(IniName).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(host.Load(MakeRecord()));
  // Closed before the ASSERT below, which would leave the test at once on failure and keep the
  // file locked.
  CloseHandle(lock);
  ASSERT_EQ(Texts(), (std::vector<std::wstring>{ReadErrorText}));
  EXPECT_EQ(host.Messages()[0].Title, TitleNotEnabled);
  EXPECT_EQ(host.Messages()[0].Flags, ErrorBox);
}

// The name exists but is no file: the result must be the two messages of a missing file, not the
// read error.
TEST_F(Load, ADirectoryNamedLikeTheFileCountsAsNoFile) {
  ASSERT_TRUE(CreateDirectoryW(dir.File(IniName).c_str(), nullptr));
  EXPECT_TRUE(host.Load(MakeRecord()));
  EXPECT_EQ(Texts(), (std::vector<std::wstring>{MissingFileText, WrongVersionText}));
}

// Bad values are reported in the order the keys stand in the file. The version warning comes last
// although iIniFileVersion is the first key, because it follows the whole read.
TEST_F(Load, MessagesComeInReadingOrder) {
  WriteIni(
      "[General]\n"
      "iIniFileVersion=2\n"
      "bEnabled=maybe\n"
      "bUseSkillCaps=on\n"
      "bUseEnchanterCaps=1\n"
      "[EnchanterCaps]\n"
      "iMaxEnchantingLevelForMagnitude=10001\n"
      "iMaxEnchantingLevelForCharges=$FFFFFFFF\n");
  EXPECT_TRUE(host.Load(MakeRecord()));
  EXPECT_EQ(Texts(), (std::vector<std::wstring>{
                         L"maybe is not a valid value for bEnabled.",
                         L"on is not a valid value for bUseSkillCaps.",
                         L"10001 is not a valid value for iMaxEnchantingLevelForMagnitude.",
                         L"$FFFFFFFF is not a valid value for iMaxEnchantingLevelForCharges.",
                         WrongVersionText,
                     }));
  // Stops before the last message, the version warning, which has another title and icon: with
  // five messages, i runs from 0 to 3. Written as i + 1 because size() - 1 would wrap around to a
  // huge number on an empty list.
  for (std::size_t i = 0; i + 1 < host.Messages().size(); ++i) {
    EXPECT_EQ(host.Messages()[i].Title, TitlePluginError);
    EXPECT_EQ(host.Messages()[i].Flags, ErrorBox);
  }
}

TEST_F(Load, ShippedSettingsFileLoadsWithoutAMessage) {
  const HANDLE shipped = CreateFileW((testhost::BinDirectory() + IniName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(shipped, INVALID_HANDLE_VALUE) << "the shipped settings file sits beside the DLL";
  std::string bytes(GetFileSize(shipped, nullptr), '\0');
  DWORD got = 0;
  ReadFile(shipped, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(shipped);
  // Copied into the temp directory, since that is where the DLL was told it lives.
  WriteIni(bytes);
  modelgame::LayOut(testhost::DefaultGameVersion);  // the shipped file switches features on: they patch the game
  EXPECT_TRUE(host.Load(MakeRecord()));
  EXPECT_EQ(Texts(), std::vector<std::wstring>{});
}

}  // namespace
}  // namespace hosttest
