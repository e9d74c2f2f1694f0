// Storage of the eleven game sites.
#include "sites/game_sites.h"

namespace drav {

// Gives each game site its one definition, a 32-bit address that starts at zero so that an
// unselected site can be told apart.
std::uint32_t AwardSkillXpSite = 0;
std::uint32_t RaiseSkillLevelsSite = 0;
std::uint32_t XpForwarderSite = 0;
std::uint32_t FormulaClampSite = 0;
std::uint32_t SkillMaxTestSite = 0;
std::uint32_t PerkAwardSite = 0;
std::uint32_t LevelUpGainsSite = 0;
std::uint32_t EnchantMagnitudeSite = 0;
std::uint32_t EnchantChargesSite = 0;
std::uint32_t ActorLevelFn = 0;
std::uint32_t StatGetterSite = 0;

}  // namespace drav
