// Shared fixture of the hand-shake tests: a fresh DLL whose own directory is a fresh temp directory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/plugin_host.h"
#include "tests/support/temp_dir.h"

namespace hosttest {

// Holds the settings file's name, the message texts, titles and box flags that the tests expect,
// and a fixture that ties a DLL to a directory. PluginCase reports a path inside its temp
// directory as the module's own, so a file written with WriteIni is the one the DLL finds once
// Query has recorded that path. Texts then gives the collected messages in order, for comparison
// with the constants.
inline constexpr wchar_t IniName[] = L"SKSE_Drav_Halvorn.ini";
// One above 0x051A0000, which the tests use as a known version, so a near match must not count as
// known.
inline constexpr std::uint32_t UnlistedVersion = 0x051A0001;

inline constexpr wchar_t MissingFileText[] = L".\\Data\\SKSE\\Plugins\\SKSE_Drav_Halvorn.ini file not found.";
inline constexpr wchar_t WrongVersionText[] = L"SKSE_Drav_Halvorn.ini: Incorrect file version.";
inline constexpr wchar_t HostTooOldText[] = L"SKSE Wendrell Halvorn requires SKSE Version 1.4.8 or above.";
inline constexpr wchar_t RefusalText[] =
    L"SKSE Wendrell Halvorn does not support this Skyrim Version.\r\n"
    L"You can enable the AutoUpdate functionality by setting bAutoUpdate=1 inside the SKSE_Drav_Halvorn.ini file.";
inline constexpr wchar_t ReadErrorText[] =
    L"SKSE Wendrell Halvorn encountered an error while attempting to read SKSE_Drav_Halvorn.ini.";
inline constexpr wchar_t TitleNotEnabled[] = L"Error: Plugin not enabled";
inline constexpr wchar_t TitlePluginWarning[] = L"Warning: Skyrim Wendrell Halvorn";
inline constexpr wchar_t TitlePluginError[] = L"Error: Skyrim Wendrell Halvorn";
inline constexpr UINT ErrorBox = 0x10;    // MB_OK | MB_ICONERROR
inline constexpr UINT WarningBox = 0x30;  // MB_OK | MB_ICONWARNING

class PluginCase : public ::testing::Test {
 protected:
  PluginCase() { host.ReportModulePath(dir.Path() + L"SKSE_Drav_Halvorn.dll"); }

  void WriteIni(std::string_view text) { dir.Write(IniName, text); }
  std::vector<std::wstring> Texts() const {
    std::vector<std::wstring> texts;
    for (const auto& m : host.Messages()) texts.push_back(m.Text);
    return texts;
  }

  // Declared before the host, so it is destroyed after it: the directory outlasts the DLL that
  // reads from it.
  testhost::TempDir dir;
  testhost::PluginHost host;
};

}  // namespace hosttest
