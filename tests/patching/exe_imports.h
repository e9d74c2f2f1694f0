// Redirects the test executable's own imports of VirtualProtect and MessageBoxW, which the
// statically linked plugin code calls through: records the calls and can refuse chosen ones.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/import_redirect.h"

namespace patchingtest {

struct ProtectCall {
  std::uint32_t Address;
  std::uint32_t Size;
  DWORD NewProtect;
  bool OldProtectGiven;
};

struct BoxCall {
  std::wstring Text;
  std::wstring Title;
  UINT Flags;
  HWND Owner;
};

// While it lives, every VirtualProtect call of the executable is recorded and forwarded, except
// the refused ones (counted from 1 since construction), which fail without touching anything.
// Message boxes are recorded instead of shown. One at a time.
class ExeImports {
 public:
  ExeImports() {
    Calls().clear();
    Boxes().clear();
    RefuseAll() = false;
    RefusedCall() = 0;
    Armed() = false;
    // Forwarding works already while the slot is being rewritten.
    RealProtect() = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "VirtualProtect"));
    realProtect_ = testhost::RedirectImport(GetModuleHandleW(nullptr), "kernel32.dll", "VirtualProtect",
                                            reinterpret_cast<void*>(&RecordingProtect));
    realBox_ = testhost::RedirectImport(GetModuleHandleW(nullptr), "user32.dll", "MessageBoxW",
                                        reinterpret_cast<void*>(&RecordingBox));
    Armed() = true;
  }
  ~ExeImports() {
    // RedirectImport itself calls VirtualProtect: unrecorded and forwarded from here on.
    Armed() = false;
    testhost::RedirectImport(GetModuleHandleW(nullptr), "user32.dll", "MessageBoxW", realBox_);
    testhost::RedirectImport(GetModuleHandleW(nullptr), "kernel32.dll", "VirtualProtect", realProtect_);
  }
  ExeImports(const ExeImports&) = delete;
  ExeImports& operator=(const ExeImports&) = delete;

  bool Redirected() const { return realProtect_ != nullptr && realBox_ != nullptr; }
  void RefuseEveryCall() { RefuseAll() = true; }
  // Refuses the n-th recorded call from now on (1 = the next one); 0 refuses none.
  void RefuseCall(std::size_t n) {
    RefusedCall() = n == 0 ? 0 : Calls().size() + n;
  }
  // Forgets the calls so far.
  void Clear() {
    Calls().clear();
    Boxes().clear();
  }

  const std::vector<ProtectCall>& ProtectCalls() const { return Calls(); }
  const std::vector<BoxCall>& Messages() const { return Boxes(); }

 private:
  static BOOL WINAPI RecordingProtect(LPVOID address, SIZE_T size, DWORD protect, PDWORD old) {
    if (Armed()) {
      Calls().push_back({static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address)),
                         static_cast<std::uint32_t>(size), protect, old != nullptr});
      if (RefuseAll() || Calls().size() == RefusedCall()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
      }
    }
    return reinterpret_cast<BOOL(WINAPI*)(LPVOID, SIZE_T, DWORD, PDWORD)>(RealProtect())(address, size, protect, old);
  }
  static int WINAPI RecordingBox(HWND owner, LPCWSTR text, LPCWSTR title, UINT flags) {
    Boxes().push_back({text ? text : L"", title ? title : L"", flags, owner});
    return IDOK;
  }

  static std::vector<ProtectCall>& Calls() {
    static std::vector<ProtectCall> calls;
    return calls;
  }
  static std::vector<BoxCall>& Boxes() {
    static std::vector<BoxCall> boxes;
    return boxes;
  }
  static bool& RefuseAll() {
    static bool refuse = false;
    return refuse;
  }
  static std::size_t& RefusedCall() {
    static std::size_t n = 0;
    return n;
  }
  static bool& Armed() {
    static bool armed = false;
    return armed;
  }
  static void*& RealProtect() {
    static void* real = nullptr;
    return real;
  }

  void* realProtect_ = nullptr;
  void* realBox_ = nullptr;
};

// The writer's failure message, exactly as the users see it.
inline constexpr wchar_t WriteFailedText[] =
    L"SKSE Wendrell Halvorn could not modify Skyrim in memory. PLEASE CLOSE THE GAME NOW TO AVOID "
    L"POTENTIAL GAME INCONSISTANCIES OR CORRUPTION";
inline constexpr wchar_t WriteFailedTitle[] = L"Error";
inline constexpr UINT ErrorBox = 0x10;  // MB_OK (0) | MB_ICONERROR

}  // namespace patchingtest
