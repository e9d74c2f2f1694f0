// The titles and icons of every message box the plugin shows.
#pragma once

#include <cstdint>

namespace drav {

inline constexpr std::uint32_t MB_ICONERROR_FLAG = 0x10;    // MB_ICONERROR
inline constexpr std::uint32_t MB_ICONWARNING_FLAG = 0x30;  // MB_ICONWARNING

inline constexpr char16_t TitleError[] = u"Error";
inline constexpr char16_t TitleNotEnabled[] = u"Error: Plugin not enabled";
inline constexpr char16_t TitlePluginError[] = u"Error: Skyrim Wendrell Halvorn";
inline constexpr char16_t TitlePluginWarning[] = u"Warning: Skyrim Wendrell Halvorn";

}  // namespace drav
