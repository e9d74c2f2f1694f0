// Loading the plugin DLL, calling its exports and recording its calls into Windows.
#include "tests/support/plugin_host.h"

#include <stdexcept>

#include "tests/support/import_redirect.h"

namespace testhost {

namespace {

// Loads the plugin DLL, patches its imports and forwards calls to its exports, so tests can see
// what it asks of Windows. The replacement functions receive no object argument and find their
// host through current, which is set before the first import is patched and cleared after the DLL
// is freed. What they record lands in that host's members.
PluginHost* current = nullptr;

using QueryFn = bool (*)(const drav::HostRecord*, drav::PluginDescription*);
using LoadFn = bool (*)(const drav::HostRecord*);
using ModuleFileNameFn = DWORD(WINAPI*)(HMODULE, LPWSTR, DWORD);

template <typename Fn>
Fn Export(HMODULE module, const char* name) {
  FARPROC proc = GetProcAddress(module, name);
  if (!proc) throw std::runtime_error(std::string("the DLL does not export ") + name);
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
}

}  // namespace

drav::HostRecord MakeRecord(std::uint32_t gameVersion, std::uint32_t hostVersion, std::uint32_t declineFlag) {
  return drav::HostRecord{hostVersion, gameVersion, 0xDEADBEEF, declineFlag};
}

std::wstring BinDirectory() {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring path(self, n);
  // The + 1 keeps the separator, so C:\out\t.exe gives the directory with its final backslash.
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring DefaultDllPath() { return BinDirectory() + L"SKSE_Drav_Halvorn.dll"; }

PluginHost::PluginHost(const std::wstring& dllPath) {
  // A second host would take over current, and loading the same DLL again would only raise its
  // reference count, leaving its variables as they were.
  if (current) throw std::logic_error("one plugin host at a time");
  module_ = LoadLibraryW(dllPath.c_str());
  if (!module_) throw std::runtime_error("cannot load the plugin DLL");
  current = this;
  RedirectImport("user32.dll", "MessageBoxW", reinterpret_cast<void*>(&RecordMessageBox));
  // The original is kept for PathMode::Real. It is null only when the DLL has no such import, and
  // then the replacement is not reached through it either.
  realModuleFileName_ =
      RedirectImport("kernel32.dll", "GetModuleFileNameW", reinterpret_cast<void*>(&ChosenModuleFileName));
}

PluginHost::~PluginHost() {
  // Freed while current is still set, so a redirected call made during unloading still finds its
  // host.
  FreeLibrary(module_);
  current = nullptr;
}

bool PluginHost::Query(const drav::HostRecord& record, drav::PluginDescription& description) {
  return Export<QueryFn>(module_, "SKSEPlugin_Query")(&record, &description);
}

bool PluginHost::Query(const drav::HostRecord& record) {
  drav::PluginDescription description{};
  return Query(record, description);
}

bool PluginHost::Load(const drav::HostRecord& record) { return Export<LoadFn>(module_, "SKSEPlugin_Load")(&record); }

void PluginHost::ReportModulePath(std::wstring path) {
  pathMode_ = PathMode::Report;
  modulePath_ = std::move(path);
}

void PluginHost::FailModulePath() { pathMode_ = PathMode::Fail; }

void* PluginHost::RedirectImport(const char* dll, const char* function, void* replacement) {
  return testhost::RedirectImport(module_, dll, function, replacement);
}

int WINAPI PluginHost::RecordMessageBox(HWND owner, LPCWSTR text, LPCWSTR title, UINT flags) {
  // Null becomes an empty string, since a std::wstring must not be built from a null pointer.
  current->messages_.push_back({text ? text : L"", title ? title : L"", flags, owner});
  return IDOK;
}

DWORD WINAPI PluginHost::ChosenModuleFileName(HMODULE module, LPWSTR buffer, DWORD size) {
  PluginHost& host = *current;
  // Stored before the mode is examined, so failing calls are recorded too.
  host.modulePathHandle_ = module;
  host.modulePathBufferSize_ = size;
  switch (host.pathMode_) {
    case PathMode::Real:
      return reinterpret_cast<ModuleFileNameFn>(host.realModuleFileName_)(module, buffer, size);
    case PathMode::Fail:
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    case PathMode::Report:
      break;
  }
  if (size == 0) return 0;
  const std::wstring& path = host.modulePath_;
  // Strictly less, to leave room for the NUL: with size 260, a path of 259 characters fits and one
  // of 260 is cut to 259.
  if (path.size() < size) {
    path.copy(buffer, path.size());
    buffer[path.size()] = L'\0';
    return static_cast<DWORD>(path.size());
  }
  // Truncated: Windows fills the buffer, ends it with NUL and reports the buffer's size.
  path.copy(buffer, size - 1);
  buffer[size - 1] = L'\0';
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

}  // namespace testhost
