// The layouts every model test runs through: the seven table versions and the scan layout with
// either perk form.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "modelgame/layout.h"
#include "sites/game_sites.h"

namespace modeltest {

struct LayoutCase {
  std::string Name;
  drav::SiteAddresses Sites;
  modelgame::PerkForm Perk;
  std::uint32_t GameVersion;  // 0 for the scan layouts

  modelgame::ModelLayout Apply() const {
    return GameVersion != 0 ? modelgame::LayOut(GameVersion) : modelgame::LayOutAt(Sites, Perk);
  }
};

inline std::vector<LayoutCase> AllLayouts() {
  std::vector<LayoutCase> cases;
  for (const drav::SiteTableEntry& entry : drav::SiteTable) {
    const auto perk = entry.GameVersion <= drav::PerkVariantLimit ? modelgame::PerkForm::Older : modelgame::PerkForm::Newer;
    char name[32];
    std::snprintf(name, sizeof(name), "version %08X", static_cast<unsigned>(entry.GameVersion));
    cases.push_back({name, entry.Sites, perk, entry.GameVersion});
  }
  cases.push_back({"scan layout, newer perk form", modelgame::ScanLayoutSites(), modelgame::PerkForm::Newer, 0});
  cases.push_back({"scan layout, older perk form", modelgame::ScanLayoutSites(), modelgame::PerkForm::Older, 0});
  return cases;
}

template <class T = std::uint8_t>
T Read(std::uint32_t address) {
  T value;
  std::memcpy(&value, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address)), sizeof(T));
  return value;
}

inline std::uint32_t ToAddress(const void* object) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(object));
}

// The target of the CALL or JMP rel32 at `address`.
inline std::uint32_t Rel32Target(std::uint32_t address) { return address + 5 + Read<std::uint32_t>(address + 1); }

}  // namespace modeltest
