// Import address table rewriting over the PE import directory of a loaded module.
#include "tests/support/import_redirect.h"

#include <cstring>

namespace testhost {

namespace {

// Walks the import directory of a 32-bit module already mapped into memory and swaps one function
// pointer in it. The offsets it follows are relative to the module's base, which At adds.
template <typename T>
T* At(HMODULE module, DWORD rva) {
  return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + rva);
}

}  // namespace

void* RedirectImport(HMODULE module, const char* dll, const char* function, void* replacement) {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  const auto* nt = At<const IMAGE_NT_HEADERS32>(module, dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir.VirtualAddress == 0) return nullptr;
  for (auto* desc = At<IMAGE_IMPORT_DESCRIPTOR>(module, dir.VirtualAddress); desc->Name != 0; ++desc) {
    if (_stricmp(At<const char>(module, desc->Name), dll) != 0) continue;
    // Loading overwrites FirstThunk with resolved addresses, so names come from OriginalFirstThunk
    // where it exists. Both arrays advance together, which keeps each name beside its slot.
    auto* names = At<IMAGE_THUNK_DATA32>(module, desc->OriginalFirstThunk ? desc->OriginalFirstThunk : desc->FirstThunk);
    auto* slots = At<IMAGE_THUNK_DATA32>(module, desc->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal has no name, so its value must not be followed as an offset.
      if (IMAGE_SNAP_BY_ORDINAL32(names->u1.Ordinal)) continue;
      const auto* byName = At<const IMAGE_IMPORT_BY_NAME>(module, names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
      DWORD old = 0;
      // The slot may lie in a read-only page, where the write below would fault.
      VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &old);
      void* original = reinterpret_cast<void*>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<DWORD>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), old, &old);
      return original;
    }
  }
  return nullptr;
}

}  // namespace testhost
