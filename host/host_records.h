// The records exchanged with the script extender, and the plugin's identity and host floor.
#pragma once

#include <cstddef>
#include <cstdint>

namespace drav {

// Written by the host, passed to both exports; only read, only during the call.
struct HostRecord {
  std::uint32_t HostVersion;   // packed a.b.c.d: a bits 31-24, b 23-16, c 15-4, d 3-0
  std::uint32_t GameVersion;   // packed runtime version of the game
  std::uint32_t HostReserved;  // never read
  std::uint32_t DeclineFlag;   // non-zero: Query refuses silently
};
static_assert(sizeof(HostRecord) == 16);
static_assert(offsetof(HostRecord, HostVersion) == 0);
static_assert(offsetof(HostRecord, GameVersion) == 4);
static_assert(offsetof(HostRecord, HostReserved) == 8);
static_assert(offsetof(HostRecord, DeclineFlag) == 12);

// Owned by the host, filled by Query before any check.
struct PluginDescription {
  std::uint32_t RecordVersion;
  const char* PluginName;
  std::uint32_t PluginVersion;
};
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(PluginDescription) == 12);
static_assert(offsetof(PluginDescription, RecordVersion) == 0);
static_assert(offsetof(PluginDescription, PluginName) == 4);
static_assert(offsetof(PluginDescription, PluginVersion) == 8);
#endif

inline constexpr std::uint32_t DescriptionRecordVersion = 1;
inline constexpr char PluginNameText[] = "SKSE_Drav_Halvorn";
inline constexpr std::uint32_t PluginVersionNumber = 0x010F0020;  // 1.15.2.0
inline constexpr std::uint32_t MinHostVersion = 0x01040080;       // 1.4.8.0

}  // namespace drav
