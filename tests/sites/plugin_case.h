// Fixture of the tests through the real DLL: a fresh DLL whose own directory holds a settings file
// with the plugin and the auto-update on and every feature off, and whose GetModuleHandleW can be
// made to report a chosen image.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/plugin_host.h"
#include "tests/support/temp_dir.h"

namespace sitestest {

inline constexpr std::uint32_t UnlistedNewerVersion = 0x09210000;  // above PerkVariantLimit
inline constexpr std::uint32_t UnlistedOlderVersion = 0x05190000;  // below it
inline constexpr wchar_t ScanFailedText[] = L"SKSE Wendrell Halvorn: Unable to AutoUpdate to your current Skyrim version.";
inline constexpr wchar_t TitleNotEnabled[] = L"Error: Plugin not enabled";
inline constexpr UINT ErrorBox = 0x10;  // MB_OK | MB_ICONERROR

class PluginCase : public ::testing::Test {
 protected:
  PluginCase() {
    dir.Write(L"SKSE_Drav_Halvorn.ini", "[General]\niIniFileVersion=3\nbEnabled=1\nbAutoUpdate=1\n");
    reportImage = false;
    reportedImage = nullptr;
  }

  // GetModuleHandleW(nullptr) reports image instead of the test executable.
  void ReportImage(HMODULE image) {
    reportImage = true;
    reportedImage = image;
  }

  // Query and Load of a freshly loaded DLL, as at a game's start: every process-wide variable of
  // the DLL at its load value.
  bool Load(std::uint32_t gameVersion) {
    host.reset();
    host.emplace();
    host->ReportModulePath(dir.Path() + L"SKSE_Drav_Halvorn.dll");
    realModuleHandle = host->RedirectImport("kernel32.dll", "GetModuleHandleW", reinterpret_cast<void*>(&ReportedModuleHandle));
    moduleHandleCalls = 0;
    const drav::HostRecord record = testhost::MakeRecord(gameVersion);
    EXPECT_TRUE(host->Query(record));
    return host->Load(record);
  }

  std::vector<std::wstring> Texts() const {
    std::vector<std::wstring> texts;
    for (const auto& m : host->Messages()) texts.push_back(m.Text);
    return texts;
  }

  // The message of a scan that missed a site, exactly once.
  void ExpectScanFailedMessage() const {
    ASSERT_EQ(Texts(), std::vector<std::wstring>{ScanFailedText});
    EXPECT_EQ(host->Messages()[0].Title, TitleNotEnabled);
    EXPECT_EQ(host->Messages()[0].Flags, ErrorBox);
    EXPECT_EQ(host->Messages()[0].Owner, nullptr);
  }

  // The DLL's calls of GetModuleHandleW(nullptr) in the last Load's DLL.
  static inline int moduleHandleCalls = 0;

  testhost::TempDir dir;
  std::optional<testhost::PluginHost> host;

 private:
  static HMODULE WINAPI ReportedModuleHandle(LPCWSTR name) {
    if (name == nullptr) {
      ++moduleHandleCalls;
      if (reportImage) return reportedImage;
    }
    return reinterpret_cast<HMODULE(WINAPI*)(LPCWSTR)>(realModuleHandle)(name);
  }

  static inline bool reportImage = false;
  static inline HMODULE reportedImage = nullptr;
  static inline void* realModuleHandle = nullptr;
};

}  // namespace sitestest
