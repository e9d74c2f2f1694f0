// A test host that loads the plugin DLL afresh, as the script extender does, and records its calls.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host_records.h"

namespace testhost {

struct MessageRecord {
  std::wstring Text;
  std::wstring Title;
  UINT Flags;
  HWND Owner;
};

inline constexpr std::uint32_t DefaultHostVersion = 0x01070030;  // host 1.7.3.0
inline constexpr std::uint32_t DefaultGameVersion = 0x09200000;  // game 1.9.32.0

drav::HostRecord MakeRecord(std::uint32_t gameVersion = DefaultGameVersion,
                            std::uint32_t hostVersion = DefaultHostVersion, std::uint32_t declineFlag = 0);

// The directory of the test executable, with its trailing backslash: the build's output directory.
std::wstring BinDirectory();
// The built DLL, beside the test executable.
std::wstring DefaultDllPath();

// Loads the DLL on construction (so every process-wide variable starts at its load value) and
// frees it on destruction. Before any export runs, the DLL's imports of MessageBoxW and
// GetModuleFileNameW are redirected: message boxes are recorded instead of shown, and the
// module path can be chosen or made to fail. One host at a time.
class PluginHost {
 public:
  explicit PluginHost(const std::wstring& dllPath = DefaultDllPath());
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  HMODULE Module() const { return module_; }

  bool Query(const drav::HostRecord& record, drav::PluginDescription& description);
  bool Query(const drav::HostRecord& record);
  bool Load(const drav::HostRecord& record);

  const std::vector<MessageRecord>& Messages() const { return messages_; }
  void ClearMessages() { messages_.clear(); }

  // GetModuleFileNameW reports path (truncated to the caller's buffer as Windows does).
  void ReportModulePath(std::wstring path);
  // GetModuleFileNameW fails with 0.
  void FailModulePath();
  // The module handle of the DLL's last GetModuleFileNameW call, if any.
  std::optional<HMODULE> ModulePathHandle() const { return modulePathHandle_; }
  // The buffer size of the DLL's last GetModuleFileNameW call, 0 before any.
  DWORD ModulePathBufferSize() const { return modulePathBufferSize_; }

  // Redirects any import of the DLL; returns the original target (nullptr when not imported).
  void* RedirectImport(const char* dll, const char* function, void* replacement);

 private:
  enum class PathMode { Real, Report, Fail };

  static int WINAPI RecordMessageBox(HWND owner, LPCWSTR text, LPCWSTR title, UINT flags);
  static DWORD WINAPI ChosenModuleFileName(HMODULE module, LPWSTR buffer, DWORD size);

  HMODULE module_ = nullptr;
  std::vector<MessageRecord> messages_;
  PathMode pathMode_ = PathMode::Real;
  std::wstring modulePath_;
  std::optional<HMODULE> modulePathHandle_;
  DWORD modulePathBufferSize_ = 0;
  void* realModuleFileName_ = nullptr;
};

}  // namespace testhost
