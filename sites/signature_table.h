// The masked byte patterns of the game sites, in the order the scan tries them.
#pragma once

#include <array>
#include <cstdint>

namespace drav {

struct Signature {
  const std::uint8_t* Pattern;  // the game's code from the site onward, 0 where masked
  const std::uint8_t* Mask;     // 0xFF: the byte must equal the pattern's; 0x00: ignored
  std::uint32_t Length;
  std::uint32_t* Site;          // the game site the pattern finds
};

// Twelve entries: AwardSkillXp, RaiseSkillLevels, XpForwarder, FormulaClamp, SkillMaxTest,
// PerkAward (older form), PerkAward (newer form), LevelUpGains, EnchantMagnitude, EnchantCharges,
// ActorLevel, StatGetter. A scan tries eleven: one of the two PerkAward forms by game version.
inline constexpr std::size_t SignatureCount = 12;
inline constexpr std::size_t PerkAwardOldSignature = 5;
inline constexpr std::size_t PerkAwardNewSignature = 6;
extern const std::array<Signature, SignatureCount> SignatureTable;

}  // namespace drav
