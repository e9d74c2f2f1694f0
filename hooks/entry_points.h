// The entry points that the patched game code branches to (hand-written machine code).
#pragma once

#include <cstdint>

extern "C" {
// Skill experience: reached by CALLs (the first three) and by a JMP (RaiseSkillLevelsHook).
void CurrentSkillCapHook();
void AwardSkillXpHook();
void RaiseSkillLevelsHook();
void CharacterXpHook();
// Level-up.
void PerkAwardStubOld();
void PerkAwardStubNew();
void AttributeGainStub();
void CarryWeightGainStub();
// Formula and enchanting caps: FormulaCapGetterHook is reached by a JMP, the stubs by CALLs.
void FormulaCapGetterHook();
void EnchantMagnitudeStub();
void EnchantChargesStub();
}

namespace drav {

// The address of an entry point, as a branch target.
inline std::uint32_t EntryAddress(void (*entry)()) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(entry));
}

}  // namespace drav
