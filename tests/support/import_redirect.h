// Rewrites one entry of a loaded module's import address table.
#pragma once

#include <windows.h>

namespace testhost {

// Points the module's import of dll!function at replacement and returns what the slot held,
// or nullptr when the module does not import it. dll is compared without regard to letter case.
void* RedirectImport(HMODULE module, const char* dll, const char* function, void* replacement);

}  // namespace testhost
