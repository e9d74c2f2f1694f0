// Calling the model's routines from C++ with the game's conventions (thiscall members, cdecl
// plain routines, float results on the x87 stack).
#pragma once

#include <cstdint>

#include "modelgame/game_records.h"
#include "modelgame/layout.h"

namespace modelgame {

// GCC honours thiscall on pointers to free functions but warns that they are no class members.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"

#define MODELGAME_THISCALL __attribute__((thiscall))
#define MODELGAME_CDECL __attribute__((cdecl))

template <class Fn>
Fn RoutineAt(std::uint32_t address) {
  return reinterpret_cast<Fn>(static_cast<std::uintptr_t>(address));
}

// The award routine (or whatever stands at `address` with its convention); EAX: levels gained.
inline std::uint32_t CallAwardSkillXp(std::uint32_t address, SkillsObject* skills, std::uint32_t id,
                                      float experience, std::uint32_t value3 = 0, std::uint32_t value4 = 0,
                                      std::uint32_t flag5 = 0, std::uint32_t flag6 = 0) {
  using Fn = std::uint32_t(MODELGAME_THISCALL*)(SkillsObject*, std::uint32_t, float, std::uint32_t,
                                                std::uint32_t, std::uint32_t, std::uint32_t);
  return RoutineAt<Fn>(address)(skills, id, experience, value3, value4, flag5, flag6);
}

inline std::uint32_t CallXpForwarder(const ModelLayout& layout, SkillsObject* skills, std::uint32_t id,
                                     float experience, std::uint32_t value3 = 0, std::uint32_t value4 = 0) {
  using Fn = std::uint32_t(MODELGAME_THISCALL*)(SkillsObject*, std::uint32_t, float, std::uint32_t, std::uint32_t);
  return RoutineAt<Fn>(layout.Sites.XpForwarder)(skills, id, experience, value3, value4);
}

inline void CallRaiseSkillLevels(const ModelLayout& layout, PlayerObject* owner, std::uint32_t id,
                                 std::uint32_t count) {
  using Fn = void(MODELGAME_THISCALL*)(PlayerObject*, std::uint32_t, std::uint32_t);
  RoutineAt<Fn>(layout.Sites.RaiseSkillLevels)(owner, id, count);
}

// SkillParamsFn: the low byte of EAX is the answer.
inline std::uint32_t CallSkillParams(const ModelLayout& layout, std::uint32_t id, float outputs[4]) {
  using Fn = std::uint32_t(MODELGAME_CDECL*)(std::uint32_t, float*, float*, float*, float*);
  return RoutineAt<Fn>(layout.SkillParamsFn)(id, &outputs[0], &outputs[1], &outputs[2], &outputs[3]);
}

inline float CallSkillThreshold(const ModelLayout& layout, float level, float mult, float offset) {
  using Fn = float(MODELGAME_CDECL*)(float, float, float);
  return RoutineAt<Fn>(layout.SkillThresholdFn)(level, mult, offset);
}

inline float CallPcXp(const ModelLayout& layout, float level) {
  using Fn = float(MODELGAME_CDECL*)(float);
  return RoutineAt<Fn>(layout.PcXpFn)(level);
}

inline float CallStatGetter(const ModelLayout& layout, StatOwner* owner, std::uint32_t id) {
  using Fn = float(MODELGAME_THISCALL*)(StatOwner*, std::uint32_t);
  return RoutineAt<Fn>(layout.Sites.StatGetter)(owner, id);
}

// StatOwner operations 1 and 3, through the owner's table as the game calls them.
inline float CallStatOwnerValue(StatOwner* owner, StatOwnerOperation operation, std::uint32_t id) {
  using Fn = float(MODELGAME_THISCALL*)(StatOwner*, std::uint32_t);
  return RoutineAt<Fn>(owner->Vtable[operation])(owner, id);
}

inline float CallFormulaClamp(const ModelLayout& layout, StatOwner* owner, std::uint32_t id) {
  using Fn = float(MODELGAME_THISCALL*)(StatOwner*, std::uint32_t);
  return RoutineAt<Fn>(layout.Sites.FormulaClamp)(owner, id);
}

// ActorLevelFn: the whole EAX, of which only AX is the level.
inline std::uint32_t CallActorLevel(const ModelLayout& layout, PlayerObject* actor) {
  using Fn = std::uint32_t(MODELGAME_THISCALL*)(PlayerObject*);
  return RoutineAt<Fn>(layout.Sites.ActorLevel)(actor);
}

inline std::uint32_t CallSneakTest(const ModelLayout& layout, PlayerObject* actor) {
  using Fn = std::uint32_t(MODELGAME_CDECL*)(PlayerObject*);
  return RoutineAt<Fn>(layout.SneakTestRoutine)(actor);
}

// The perk award's routine: the older form levels the character up and returns the new level;
// the newer form adds `points` and returns the perk count.
inline std::uint32_t CallPerkAward(const ModelLayout& layout, std::int32_t points = 1) {
  using Fn = std::uint32_t(MODELGAME_CDECL*)(std::int32_t);
  return RoutineAt<Fn>(layout.PerkAwardRoutine)(points);
}

inline void CallLevelUpGains(const ModelLayout& layout, LevelUpChoice* choice) {
  using Fn = void(MODELGAME_THISCALL*)(LevelUpChoice*);
  RoutineAt<Fn>(layout.Sites.LevelUpGains)(choice);
}

inline float CallEnchantMagnitude(const ModelLayout& layout, EnchantItem* item) {
  using Fn = float(MODELGAME_CDECL*)(EnchantItem*);
  return RoutineAt<Fn>(layout.EnchantMagnitudeRoutine)(item);
}

inline std::uint32_t CallEnchantCharges(const ModelLayout& layout, EnchantItem* item) {
  using Fn = std::uint32_t(MODELGAME_CDECL*)(EnchantItem*);
  return RoutineAt<Fn>(layout.EnchantChargesRoutine)(item);
}

#undef MODELGAME_THISCALL
#undef MODELGAME_CDECL
#pragma GCC diagnostic pop

}  // namespace modelgame
