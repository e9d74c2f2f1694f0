// The writers of the model's routines, one per game routine; used by the layout.
#pragma once

#include <cstdint>

#include "modelgame/code_writer.h"
#include "modelgame/layout.h"

namespace modelgame {

// Absolute address of a game global.
template <class T>
std::uint32_t GlobalAddress(const T& object) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&object));
}

// The same, as a memory operand's displacement: dword[At(Game.SkillMaximum)].
template <class T>
const void* At(const T& object) {
  return &object;
}

// The bytes one writer filled.
struct Span {
  std::uint32_t Begin;
  std::uint32_t End;
};

// Bytes of the routines that hold a site, from their entry to the site.
inline constexpr std::uint32_t SneakTestPrefix = 0x0A;
inline constexpr std::uint32_t PerkAwardNewerPrefix = 0x08;
inline constexpr std::uint32_t EnchantMagnitudePrefix = 0x0B;
inline constexpr std::uint32_t EnchantChargesPrefix = 0x0A;

// Skill experience (skill_routines.cpp).
Span WriteAwardSkillXp(ModelLayout& layout);
Span WriteXpForwarder(ModelLayout& layout);
Span WriteRaiseSkillLevels(ModelLayout& layout);
Span WriteSkillParamsFn(const ModelLayout& layout);
Span WriteSkillThresholdFn(const ModelLayout& layout);
Span WritePcXpFn(const ModelLayout& layout);
Span WriteSkillIncreaseEventFn(const ModelLayout& layout);
Span WriteHudMessageFn(const ModelLayout& layout);
Span WriteClosingStepFn(const ModelLayout& layout);

// Stats (stat_routines.cpp).
Span WriteStatGetter(ModelLayout& layout);
Span WriteSetBaseValueOp(const ModelLayout& layout);
Span WriteCurrentValueOp(const ModelLayout& layout);
Span WriteModBaseValueOp(const ModelLayout& layout);
Span WriteBaseValueOp(const ModelLayout& layout);
Span WriteFormulaClamp(ModelLayout& layout);
Span WriteActorLevelFn(ModelLayout& layout);
Span WriteSneakTest(ModelLayout& layout);

// Level-up (levelup_routines.cpp).
Span WritePerkAwardOlder(ModelLayout& layout);
Span WritePerkAwardNewer(ModelLayout& layout);
Span WriteLevelUpGains(ModelLayout& layout);
Span WriteLevelUpNotifyFn(const ModelLayout& layout);

// Enchanting (enchant_routines.cpp).
Span WriteEnchantMagnitude(ModelLayout& layout);
Span WriteEnchantCharges(ModelLayout& layout);
Span WriteEnchantMagnitudeFactorFn(const ModelLayout& layout);
Span WriteEnchantChargesFn(const ModelLayout& layout);

}  // namespace modelgame
