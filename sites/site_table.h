// The game sites of the seven game versions the plugin knows.
#pragma once

#include <array>
#include <cstdint>

namespace drav {

// Maps a game version number to the site addresses of that version, all as compile-time constants.
// A caller passes the version to FindSiteTableEntry, which searches SiteTable and hands back the
// address part of the matching row. Rows are filled by position, so the fields here and the
// table's columns must keep one order; all fields share one type, and a swap would compile
// unnoticed.
struct SiteAddresses {
  std::uint32_t AwardSkillXp;
  std::uint32_t RaiseSkillLevels;
  std::uint32_t XpForwarder;
  std::uint32_t FormulaClamp;
  std::uint32_t SkillMaxTest;
  std::uint32_t PerkAward;
  std::uint32_t LevelUpGains;
  std::uint32_t EnchantMagnitude;
  std::uint32_t EnchantCharges;
  std::uint32_t ActorLevel;
  std::uint32_t StatGetter;
};

struct SiteTableEntry {
  std::uint32_t GameVersion;
  SiteAddresses Sites;
};

// clang-format off
inline constexpr std::array<SiteTableEntry, 7> SiteTable{{
  // AwardSkillXp RaiseSkillLv XpForwarder FormulaClamp SkillMaxTest PerkAward   LevelUpGains EnchMagnitude EnchCharges ActorLevel  StatGetter
  {0x051A0000, {0x00753A30, 0x0072A030, 0x00729FF0, 0x005AA140, 0x006C8C7A, 0x0087E90F, 0x0085E0B0, 0x00840645, 0x008432E1, 0x0069FC40, 0x006D7760}},  // 1.5.26.0
  {0x06570000, {0x0075B210, 0x00731090, 0x00731050, 0x005AE250, 0x006CF60A, 0x008854B6, 0x00868B60, 0x00849A75, 0x0084C6D1, 0x006A5D80, 0x006DDEE0}},  // 1.6.87.0
  {0x06590000, {0x0075AC90, 0x00730990, 0x00730950, 0x005ADD10, 0x006CF05A, 0x00884F66, 0x008683C0, 0x008494C5, 0x0084C121, 0x006A58B0, 0x006DD930}},  // 1.6.89.0
  {0x07070000, {0x00759830, 0x0072F010, 0x0072EFD0, 0x005AD3C0, 0x006CCE3A, 0x00882BB6, 0x00866800, 0x008478A5, 0x0084A5B1, 0x006A3CE0, 0x006DC030}},  // 1.7.7.0
  {0x08970000, {0x007602F0, 0x00732D40, 0x00732D00, 0x005AF4F0, 0x006D04CA, 0x0088AE46, 0x0086EAC0, 0x0084F765, 0x00852471, 0x006A6EC0, 0x006DF780}},  // 1.8.151.0
  {0x091D0000, {0x00760440, 0x00733070, 0x00733030, 0x005AF0A0, 0x006D06EA, 0x0088AEA6, 0x0086E840, 0x0084F3A5, 0x008520B1, 0x006A71E0, 0x006DFA50}},  // 1.9.29.0
  {0x09200000, {0x00760250, 0x00733270, 0x00733230, 0x005AF3B0, 0x006D068A, 0x0088ACD6, 0x0086E670, 0x0084F185, 0x00851EC1, 0x006A7320, 0x006DF9C0}},  // 1.9.32.0
}};
// clang-format on

// The entry of exactly this version, or nullptr.
constexpr const SiteAddresses* FindSiteTableEntry(std::uint32_t gameVersion) {
  // The result points into SiteTable itself, which has static storage, so it stays valid and is
  // not to be freed.
  for (const auto& entry : SiteTable)
    if (entry.GameVersion == gameVersion) return &entry.Sites;
  // No nearest version is tried, since the addresses differ from row to row; the caller must test
  // for null.
  return nullptr;
}

}  // namespace drav
