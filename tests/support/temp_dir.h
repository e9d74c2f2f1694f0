// A fresh temporary directory per test case, removed with everything in it.
#pragma once

#include <string>
#include <string_view>

namespace testhost {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory with its trailing backslash.
  const std::wstring& Path() const { return path_; }
  std::wstring File(std::wstring_view name) const { return path_ + std::wstring(name); }
  // Writes bytes as they stand into the named file.
  void Write(std::wstring_view name, std::string_view bytes) const;

 private:
  std::wstring path_;
};

}  // namespace testhost
