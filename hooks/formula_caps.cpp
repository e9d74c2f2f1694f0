// The C++ part of the formula caps (the getter hook's clamp) and of the enchanter caps.
#include "hooks/formula_caps.h"

#include "hooks/entry_points.h"
#include "hooks/game_interface.h"
#include "settings/settings_vars.h"

namespace drav {

extern "C" float __cdecl ClampFormulaValue(std::uint32_t id, float value) noexcept {
  if (bUseSkillFormulaCaps == 0) return value;
  if (id < FirstSkillId || id > LastSkillId) return value;
  const float cap = FormulaCapArray[SkillIndex(id)];
  return value >= cap ? cap : value;  // a NaN value is not capped
}

extern "C" float __cdecl ClampEnchantingLevel(void* owner, std::uint32_t setting) noexcept {
  // FormulaCapGetterHook keeps the getter's convention: thiscall, one argument, float on x87.
  const auto getter = reinterpret_cast<game::StatOwnerRoutine>(FormulaCapGetterHook);
  const float level = getter(owner, game::EnchantingId);
  // Exact comparison of the unsigned setting with the float: both widened to double.
  if (static_cast<double>(setting) >= static_cast<double>(level)) return level;
  return static_cast<float>(setting);  // also for a NaN level
}

}  // namespace drav
