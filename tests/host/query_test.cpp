// Query through the real DLL: description, host floor, decline flag, known and unlisted versions.
#include <cstring>

#include "tests/host/host_test_support.h"

namespace hosttest {
namespace {

using testhost::MakeRecord;

// Calls Query with made-up host records and checks its answer, the description it fills in and the
// messages it raises. Rows in which two conditions meet fix the order of the checks: the host
// floor goes before the decline flag, and complaints about single keys go before the refusal. The
// settings file matters only for a game version outside the known list. Loops reuse one DLL, so
// they clear the messages for each row or check once at the end that there are none.
bool InsideModule(HMODULE module, const void* p) {
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const auto* q = static_cast<const BYTE*>(p);
  // The upper bound is exclusive: SizeOfImage covers the whole mapped image, so base + SizeOfImage
  // is the first byte after it.
  return q >= base && q < base + nt->OptionalHeader.SizeOfImage;
}

class Query : public PluginCase {};

// Acceptance and message are separate fields because a refusal can be silent: the decline flag
// gives false without a box, a host that is too old gives false with one.
struct HostVersionCase {
  std::uint32_t hostVersion;
  std::uint32_t declineFlag;
  bool accepted;
  bool hostMessage;
};

TEST_F(Query, FillsTheDescriptionBeforeEveryCheck) {
  const HostVersionCase cases[] = {
      {0x01040080, 0, true, false},   // the floor itself
      {0x0104007F, 0, false, true},   // just below
      {0x80000000, 0, true, false},   // unsigned comparison
      {0xFFFFFFFF, 0, true, false},
      {0x00000000, 1, false, true},   // too old wins over the decline flag
      {0x01040080, 1, false, false},  // declined silently
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hostVersion);
    host.ClearMessages();
    // Marker values, set anew for each row: a Query that returned early without filling the
    // description would leave them in place and fail the checks below, on refused rows too.
    drav::PluginDescription description{0xAAAAAAAA, nullptr, 0xBBBBBBBB};
    EXPECT_EQ(host.Query(MakeRecord(testhost::DefaultGameVersion, c.hostVersion, c.declineFlag), description), c.accepted);
    EXPECT_EQ(description.RecordVersion, 1u);
    EXPECT_EQ(description.PluginVersion, 0x010F0020u);
    ASSERT_NE(description.PluginName, nullptr);
    EXPECT_STREQ(description.PluginName, "SKSE_Drav_Halvorn");
    EXPECT_TRUE(InsideModule(host.Module(), description.PluginName)) << "a constant of the library, not a copy";
    if (c.hostMessage) {
      // ASSERT, because the lines below index the first message.
      ASSERT_EQ(host.Messages().size(), 1u);
      EXPECT_EQ(host.Messages()[0].Text, HostTooOldText);
      EXPECT_EQ(host.Messages()[0].Title, TitleNotEnabled);
      EXPECT_EQ(host.Messages()[0].Flags, ErrorBox);
      EXPECT_EQ(host.Messages()[0].Owner, nullptr);
    } else {
      EXPECT_TRUE(host.Messages().empty());
    }
  }
}

TEST_F(Query, KnownVersionsAreAcceptedWithoutReadingTheSettings) {
  // A file held open without sharing: any attempt to read it would show the read-error message.
  WriteIni("[General]\nbAutoUpdate=0\n");
  const HANDLE lock = CreateFileW(dir.File(IniName).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  for (std::uint32_t version : {0x051A0000u, 0x06570000u, 0x06590000u, 0x07070000u, 0x08970000u, 0x091D0000u, 0x09200000u}) {
    SCOPED_TRACE(version);
    EXPECT_TRUE(host.Query(MakeRecord(version)));
    EXPECT_FALSE(host.Query(MakeRecord(version, testhost::DefaultHostVersion, 1))) << "declined";
  }
  // Checked once after all 14 calls, two for each of the seven versions. Nothing is cleared in
  // between, so a message from any of them shows here.
  EXPECT_TRUE(host.Messages().empty());
  CloseHandle(lock);
}

// bEnabled plays no part in the answer: the plugin is refused with bEnabled=1 alone and accepted
// with bEnabled=0 and bAutoUpdate=1. A missing bAutoUpdate counts as off, and "True" works as well
// as 1.
TEST_F(Query, UnlistedVersionIsAcceptedOnlyWithAutoUpdate) {
  struct Case {
    const char* ini;
    bool accepted;
  } cases[] = {
      {"[General]\nbEnabled=1\nbAutoUpdate=0\n", false},
      {"[General]\nbEnabled=0\nbAutoUpdate=0\n", false},
      {"[General]\nbEnabled=1\n", false},
      {"[General]\nbEnabled=0\nbAutoUpdate=1\n", true},
      {"[General]\nbAutoUpdate=True\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    host.ClearMessages();
    WriteIni(c.ini);
    EXPECT_EQ(host.Query(MakeRecord(UnlistedVersion)), c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(host.Messages().empty());
    } else {
      ASSERT_EQ(host.Messages().size(), 1u);
      EXPECT_EQ(host.Messages()[0].Text, RefusalText);
      EXPECT_EQ(host.Messages()[0].Title, TitleNotEnabled);
      EXPECT_EQ(host.Messages()[0].Flags, ErrorBox);
    }
  }
}

// Exactly two messages: Query does not add the file-version warning that Load gives in the same
// situation.
TEST_F(Query, UnlistedVersionWithoutSettingsFileWarnsThenRefuses) {
  EXPECT_FALSE(host.Query(MakeRecord(UnlistedVersion)));
  EXPECT_EQ(Texts(), (std::vector<std::wstring>{MissingFileText, RefusalText}));
  EXPECT_EQ(host.Messages()[0].Title, TitlePluginWarning);
  EXPECT_EQ(host.Messages()[0].Flags, WarningBox);
}

// "3.0" is refused because the key takes a whole number. The third text starts with a space
// because the value it quotes is empty. None of the bad values switches auto-update on, so the
// refusal follows.
TEST_F(Query, ReportsInvalidGeneralKeysBeforeTheRefusal) {
  WriteIni("[General]\niIniFileVersion=3.0\nbEnabled=yes\nbAutoUpdate=\n");
  EXPECT_FALSE(host.Query(MakeRecord(UnlistedVersion)));
  EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"3.0 is not a valid value for iIniFileVersion.",
                                                L"yes is not a valid value for bEnabled.",
                                                L" is not a valid value for bAutoUpdate.", RefusalText}));
}

}  // namespace
}  // namespace hosttest
