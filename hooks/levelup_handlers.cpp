// The level-up handlers: perk points from PerkTable, attribute and carry-weight gains from the
// level-up tables, each chosen by the character's level.
#include "hooks/levelup_handlers.h"

#include <cstring>

#include "hooks/game_interface.h"
#include "hooks/handoff.h"
#include "hooks/skill_handlers.h"
#include "patching/game_values.h"
#include "settings/settings_vars.h"

namespace drav {

namespace {

constexpr float MaxPerkCount = 255.0f;  // the perk count is one unsigned byte

// The byte a perk count of `points` becomes: at most 255; never negative (nor NaN) on any input.
std::uint8_t PerkCountByte(float points) {
  if (points > MaxPerkCount) return 255;
  if (!(points >= 0.0f)) return 0;
  return static_cast<std::uint8_t>(static_cast<std::int32_t>(points));  // truncated toward zero
}

std::uint32_t ReadGameWord(std::uint32_t address) {
  std::uint32_t word;
  std::memcpy(&word, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address)), sizeof word);
  return word;
}

void* CurrentPlayer() { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(ReadGameWord(PlayerPtrCell))); }

// How one gain kind is decided.
struct GainKind {
  const std::uint8_t* Switch;
  const TEnergyTable* Table;
  bool NoneWhenOff;  // a switch that is off gives 0 instead of the game's value
};

// The kind's rule, or nullptr for a kind without one (the game's value stands).
const GainKind* FindGainKind(std::uint32_t kind) {
  static constexpr GainKind Attributes[] = {
      {&bUseHealthAtLevelUp, &HealthTable, false},
      {&bUseMagickaAtLevelUp, &MagickaTable, false},
      {&bUseStaminaAtLevelUp, &StaminaTable, false},
  };
  static constexpr GainKind CarryWeights[] = {
      {&bUseCarryWeightAtHealthLevelUp, &CarryWeightHealthTable, true},
      {&bUseCarryWeightAtMagickaLevelUp, &CarryWeightMagickaTable, true},
      {&bUseCarryWeightAtStaminaLevelUp, &CarryWeightStaminaTable, false},
  };
  if (kind >= game::HealthId && kind <= game::StaminaId) return &Attributes[kind - game::HealthId];
  if (kind >= game::HealthId + CarryKindOffset && kind <= game::StaminaId + CarryKindOffset)
    return &CarryWeights[kind - game::HealthId - CarryKindOffset];
  return nullptr;
}

}  // namespace

extern "C" void __cdecl PerkPointsHandler(void* player, std::int32_t delta) noexcept {
  std::uint8_t& count = static_cast<std::uint8_t*>(player)[PerkCountOffset];
  if (delta < 0) {
    const std::int32_t lowered = count + delta;
    count = lowered < 0 ? 0 : static_cast<std::uint8_t>(lowered);
    return;
  }
  const std::uint16_t level = ReadActorLevel(player);
  float points;
  if (level >= PerkFirstLevel && level <= PerkLastLevel) {
    points = static_cast<float>(count) + PerkTable[level - PerkFirstLevel];
  } else {
    points = static_cast<float>(static_cast<std::int64_t>(count) + delta);  // no 32-bit wrap
  }
  count = PerkCountByte(points);
}

extern "C" void __cdecl LevelUpGainHandler(std::uint32_t kind, std::uint32_t settingAddress) noexcept {
  GainResult = ReadGameWord(settingAddress);
  const GainKind* rule = FindGainKind(kind);
  if (rule == nullptr) return;
  if (*rule->Switch == 0) {
    if (rule->NoneWhenOff) GainResult = 0;  // the bits of 0.0f
    return;
  }
  const std::uint16_t level = ReadActorLevel(CurrentPlayer());
  // The Points of the last entry at or below the level; of several entries at the level, the first.
  for (const TEnergyAtLevelUp& entry : *rule->Table) {
    if (level < entry.Level) break;
    GainResult = entry.Points;
    if (entry.Level == level) break;
  }
}

}  // namespace drav
