// Temporary directories under the Windows temp path.
#include "tests/support/temp_dir.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>

namespace testhost {

namespace {

// Creates a uniquely named directory under the temp path, writes files into it and deletes the
// whole tree at the end. Directory paths carry a trailing backslash, so names and the wildcard are
// appended directly. Creating and writing throw on failure, while removal, which runs from the
// destructor, ignores errors.
void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW((dir + L"*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // Following "." would recurse into the same directory without end, and ".." would climb to
      // the parent.
      if (name == L"." || name == L"..") continue;
      const std::wstring full = dir + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full + L"\\");
      } else {
        // DeleteFileW refuses read-only files, so the attribute is cleared first.
        SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(full.c_str());
      }
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  // Only an empty directory can be removed, so this comes last.
  RemoveDirectoryW(dir.c_str());
}

}  // namespace

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  wchar_t base[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, base);
  for (;;) {
    path_ = std::wstring(base) + L"drav-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(counter++) + L"\\";
    if (CreateDirectoryW(path_.c_str(), nullptr)) return;
    // A name already taken moves on to the next counter value; other errors throw instead of
    // retrying forever.
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create a temporary directory");
  }
}

TempDir::~TempDir() { RemoveTree(path_); }

void TempDir::Write(std::wstring_view name, std::string_view bytes) const {
  const HANDLE file = CreateFileW(File(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create a test file");
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  // Checked after CloseHandle, so the throw does not leak the handle.
  if (written != bytes.size()) throw std::runtime_error("cannot write a test file");
}

}  // namespace testhost
