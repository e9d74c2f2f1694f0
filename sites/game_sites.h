// The eleven game sites: addresses in the game's code, 0 until Load selects them.
#pragma once

#include <cstdint>

namespace drav {

extern std::uint32_t AwardSkillXpSite;
extern std::uint32_t RaiseSkillLevelsSite;
extern std::uint32_t XpForwarderSite;
extern std::uint32_t FormulaClampSite;
extern std::uint32_t SkillMaxTestSite;
extern std::uint32_t PerkAwardSite;
extern std::uint32_t LevelUpGainsSite;
extern std::uint32_t EnchantMagnitudeSite;
extern std::uint32_t EnchantChargesSite;
extern std::uint32_t ActorLevelFn;
extern std::uint32_t StatGetterSite;

// Game versions at or below this have the older form of the perk-point award.
inline constexpr std::uint32_t PerkVariantLimit = 0x051A0000;

}  // namespace drav
