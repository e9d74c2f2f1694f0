// The formula caps of the player's skill values and the enchanter caps of the Enchanting level.
#pragma once

#include <cstdint>

namespace drav {

extern "C" {
// The getter hook's clamp, called by FormulaCapGetterHook for the player's StatOwner only: `value`
// (the getter's result as a 32-bit float) capped at FormulaCapArray's element of skill `id`.
// Without formula caps nothing is clamped: the hook is then reached only by ClampEnchantingLevel,
// which starts from the Enchanting value as the game's formulas see it (FormulaCapArray is all
// 0.0 then and would make every Enchanting level 0).
float __cdecl ClampFormulaValue(std::uint32_t id, float value) noexcept;

// The Enchanting level that counts: the smaller of `setting` and the Enchanting value that
// FormulaCapGetterHook yields for `owner` (the player's StatOwner).
float __cdecl ClampEnchantingLevel(void* owner, std::uint32_t setting) noexcept;
}

}  // namespace drav
