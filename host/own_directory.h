// The directory of the plugin's own library file, recorded by Query.
#pragma once

#include <string>

namespace drav {

// Up to and including its last backslash or colon; empty when unknown.
extern std::u16string OwnDirectory;

// Asks Windows for the plugin's own path; a failed call keeps OwnDirectory as it was.
void RecordOwnDirectory();

// The leading part of path up to and including its last "\" or ":"; empty when it has neither.
std::u16string DirectoryPart(std::u16string_view path);

}  // namespace drav
