// The DLL exports exactly the two entry points and imports only from Windows' own DLLs.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "tests/support/plugin_host.h"

namespace {

// Reads the export and import tables out of the loaded image's PE headers and compares them with
// fixed sets of names. Both tests take the module from a PluginHost, go from the DOS header
// through the NT headers to one data directory, and turn each relative virtual address found there
// into a pointer by adding it to the module base. That sum is right for a mapped image, not for
// the raw bytes of a file.
template <typename T>
const T* At(HMODULE module, DWORD rva) {
  return reinterpret_cast<const T*>(reinterpret_cast<const BYTE*>(module) + rva);
}

const IMAGE_DATA_DIRECTORY& Directory(HMODULE module, int entry) {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  return At<IMAGE_NT_HEADERS32>(module, dos->e_lfanew)->OptionalHeader.DataDirectory[entry];
}

TEST(DllTables, ExportsExactlyTheTwoEntryPoints) {
  testhost::PluginHost host;
  const HMODULE module = host.Module();
  const IMAGE_DATA_DIRECTORY& dir = Directory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
  ASSERT_NE(dir.VirtualAddress, 0u);
  const auto* exports = At<IMAGE_EXPORT_DIRECTORY>(module, dir.VirtualAddress);
  std::set<std::string> names;
  const auto* nameRvas = At<DWORD>(module, exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) names.insert(At<char>(module, nameRvas[i]));
  EXPECT_EQ(names, (std::set<std::string>{"SKSEPlugin_Load", "SKSEPlugin_Query"}));
  // The set above sees named exports only. This field counts the slots of the address table, so a
  // third export without a name would make it 3.
  EXPECT_EQ(exports->NumberOfFunctions, 2u) << "no export by ordinal only";
}

TEST(DllTables, ImportsOnlyFromWindowsOwnDlls) {
  // The game's process has no mingw run-time DLLs (libstdc++, libgcc, libwinpthread).
  const std::set<std::string> allowed = {"kernel32.dll", "user32.dll", "msvcrt.dll", "advapi32.dll", "ntdll.dll"};
  testhost::PluginHost host;
  const HMODULE module = host.Module();
  const IMAGE_DATA_DIRECTORY& dir = Directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
  ASSERT_NE(dir.VirtualAddress, 0u);
  std::set<std::string> imported;
  // The import descriptors carry no count; an entry whose Name is 0 ends the array.
  for (const auto* desc = At<IMAGE_IMPORT_DESCRIPTOR>(module, dir.VirtualAddress); desc->Name != 0; ++desc) {
    std::string name = At<char>(module, desc->Name);
    // Import tables spell DLL names in mixed case, while the allowed set is lower case. The lambda
    // takes unsigned char because tolower is undefined for negative char values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    imported.insert(name);
  }
  for (const auto& name : imported) EXPECT_TRUE(allowed.count(name)) << name;
  EXPECT_TRUE(imported.count("user32.dll")) << "message boxes";
  EXPECT_TRUE(imported.count("kernel32.dll"));
  // Delay-loaded DLLs are listed in a directory of their own, which the loop above does not visit.
  EXPECT_EQ(Directory(module, IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT).VirtualAddress, 0u) << "no delayed imports";
}

}  // namespace
