// Where the DLL looks for its settings file: its own directory, or the current one.
#include "host/own_directory.h"

#include "tests/host/host_test_support.h"

namespace hosttest {
namespace {

using testhost::MakeRecord;

// Checks which directory the settings file is read from, first on the path-cutting function alone,
// then through whole Query and Load calls. The fixture keeps two temp directories apart: dir,
// which is reported as the module's, and cwd, the process's current one. Files of different
// versions in them make the messages after Load, or their absence, show which one was read. Query
// records the directory, so it comes before Load except where a test leaves it out on purpose.
TEST(DirectoryPart, UpToAndIncludingTheLastDelimiter) {
  const struct {
    const char16_t* path;
    const char16_t* directory;
  } cases[] = {
      {u"C:\\Games\\Skyrim\\Data\\SKSE\\Plugins\\SKSE_Drav_Halvorn.dll", u"C:\\Games\\Skyrim\\Data\\SKSE\\Plugins\\"},
      {u"C:SKSE_Drav_Halvorn.dll", u"C:"},
      {u"C:\\a\\b:c", u"C:\\a\\b:"},
      {u"\\\\server\\share\\x.dll", u"\\\\server\\share\\"},
      {u"SKSE_Drav_Halvorn.dll", u""},
      {u"dir/SKSE_Drav_Halvorn.dll", u""},  // a slash is no delimiter
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(drav::DirectoryPart(c.path), c.directory);
}

// Runs each case in a fresh current directory; restores the previous one afterwards.
class CurrentDirectory : public PluginCase {
 protected:
  CurrentDirectory() {
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    previous_ = previous;
    SetCurrentDirectoryW(cwd.Path().c_str());
  }
  // The body runs before the members are destroyed, so cwd is no longer the current directory when
  // its own destructor runs; Windows does not delete a directory that a process is using as its
  // current one.
  ~CurrentDirectory() override { SetCurrentDirectoryW(previous_.c_str()); }

  static constexpr char GoodIni[] = "[General]\niIniFileVersion=3\n";
  testhost::TempDir cwd;
  std::wstring previous_;
};

TEST_F(CurrentDirectory, QueryAsksForTheDllsOwnPathWithTheLongestBuffer) {
  EXPECT_TRUE(host.Query(MakeRecord()));
  ASSERT_TRUE(host.ModulePathHandle().has_value());
  EXPECT_EQ(*host.ModulePathHandle(), host.Module()) << "the plugin's own module, not the game's";
  // 32767 characters, the longest path Windows handles, plus the terminating null.
  EXPECT_EQ(host.ModulePathBufferSize(), 32768u);
}

TEST_F(CurrentDirectory, SettingsComeFromTheReportedDirectory) {
  WriteIni(GoodIni);
  EXPECT_TRUE(host.Query(MakeRecord()));
  EXPECT_TRUE(host.Load(MakeRecord()));
  EXPECT_TRUE(host.Messages().empty());
}

TEST_F(CurrentDirectory, ColonDelimitedPathIsDriveRelative) {
  // "C:" + file name resolves against the current directory of drive C:, which the temp directory is on.
  ASSERT_EQ(cwd.Path().substr(1, 2), L":\\");
  cwd.Write(IniName, GoodIni);
  // For a cwd on drive C: this reports "C:SKSE_Drav_Halvorn.dll", whose directory part is "C:"
  // alone.
  host.ReportModulePath(cwd.Path().substr(0, 2) + L"SKSE_Drav_Halvorn.dll");
  EXPECT_TRUE(host.Query(MakeRecord()));
  EXPECT_TRUE(host.Load(MakeRecord()));
  EXPECT_TRUE(host.Messages().empty());
}

TEST_F(CurrentDirectory, PathWithoutDelimiterMeansTheCurrentDirectory) {
  cwd.Write(IniName, GoodIni);
  host.ReportModulePath(L"SKSE_Drav_Halvorn.dll");
  EXPECT_TRUE(host.Query(MakeRecord()));
  EXPECT_TRUE(host.Load(MakeRecord()));
  EXPECT_TRUE(host.Messages().empty());
}

TEST_F(CurrentDirectory, FailedFirstCallMeansTheCurrentDirectory) {
  cwd.Write(IniName, GoodIni);
  // Version 2 would bring a warning, so the empty message list below proves that this file was not
  // the one read.
  WriteIni("[General]\niIniFileVersion=2\n");  // in the directory that is never reported
  host.FailModulePath();
  EXPECT_TRUE(host.Query(MakeRecord()));
  EXPECT_TRUE(host.Load(MakeRecord()));
  EXPECT_TRUE(host.Messages().empty());
}

// Here the warning is the proof: only the file in cwd has version 2, and dir has no file at all.
TEST_F(CurrentDirectory, LoadWithoutQueryUsesTheCurrentDirectory) {
  cwd.Write(IniName, "[General]\niIniFileVersion=2\n");
  EXPECT_TRUE(host.Load(MakeRecord()));
  EXPECT_EQ(Texts(), (std::vector<std::wstring>{WrongVersionText}));
}

TEST_F(CurrentDirectory, FailedLaterCallKeepsTheRecordedDirectory) {
  WriteIni(GoodIni);
  // A fall back to the current directory after the failed second Query would find this file and
  // warn.
  cwd.Write(IniName, "[General]\niIniFileVersion=2\n");
  EXPECT_TRUE(host.Query(MakeRecord()));
  host.FailModulePath();
  EXPECT_TRUE(host.Query(MakeRecord()));
  EXPECT_TRUE(host.Load(MakeRecord()));
  EXPECT_TRUE(host.Messages().empty()) << "read from the directory of the first call";
}

}  // namespace
}  // namespace hosttest
