// The 18 skills in the order their settings are read: key suffix and StatId.
#pragma once

#include <array>
#include <cstdint>

namespace drav {

struct SkillRow {
  const char16_t* Suffix;
  std::uint32_t StatId;
};

inline constexpr std::array<SkillRow, 18> SkillTable{{
    {u"Alteration", 18}, {u"Archery", 8},      {u"Alchemy", 16},    {u"Conjuration", 19},
    {u"Block", 9},       {u"LightArmor", 12},  {u"Destruction", 20}, {u"HeavyArmor", 11},
    {u"Lockpicking", 14}, {u"Enchanting", 23}, {u"OneHanded", 6},   {u"Pickpocket", 13},
    {u"Illusion", 21},   {u"Smithing", 10},    {u"Sneak", 15},      {u"Restoration", 22},
    {u"TwoHanded", 7},   {u"Speech", 17},
}};

}  // namespace drav
