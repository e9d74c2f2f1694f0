// Records the directory of the plugin's own library file.
#include "host/own_directory.h"

#include <windows.h>

#include <cwchar>
#include <memory>

extern "C" IMAGE_DOS_HEADER __ImageBase;  // the plugin's own module, placed by the linker

namespace drav {

std::u16string OwnDirectory;

namespace {
constexpr DWORD ModulePathBufferLength = 32768;  // UTF-16 code units, the longest Windows path
}

std::u16string DirectoryPart(std::u16string_view path) {
  const std::size_t last = path.find_last_of(u"\\:");
  if (last == std::u16string_view::npos) return {};
  return std::u16string(path.substr(0, last + 1));
}

void RecordOwnDirectory() {
  const auto buffer = std::make_unique<wchar_t[]>(ModulePathBufferLength);
  const HMODULE self = reinterpret_cast<HMODULE>(&__ImageBase);
  if (GetModuleFileNameW(self, buffer.get(), ModulePathBufferLength) == 0) return;
  const std::size_t length = wcsnlen(buffer.get(), ModulePathBufferLength);
  OwnDirectory = DirectoryPart(std::u16string_view(reinterpret_cast<const char16_t*>(buffer.get()), length));
}

}  // namespace drav
