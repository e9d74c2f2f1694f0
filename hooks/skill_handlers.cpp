// The skill experience handlers: caps and record repair, gain and character-experience
// multipliers, and the raise by whole levels, each calling back into the game's routines.
#include "hooks/skill_handlers.h"

#include <cstddef>
#include <cstring>

#include "hooks/handoff.h"
#include "patching/game_values.h"
#include "settings/settings_vars.h"
#include "sites/game_sites.h"

namespace drav {

namespace {

template <class Routine>
Routine GameRoutine(std::uint32_t address) {
  return reinterpret_cast<Routine>(static_cast<std::uintptr_t>(address));
}

// The player object, read afresh from the game's global at every use.
void* CurrentPlayer() {
  std::uint32_t player;
  std::memcpy(&player, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(PlayerPtrCell)), sizeof player);
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(player));
}

bool IsSkill(std::uint32_t statId) { return statId >= FirstSkillId && statId <= LastSkillId; }

// The skill-cap check of a record: true when it is to be rebuilt. Every comparison is IEEE; a
// NaN Experience or Threshold, or a NaN Level at a zero Threshold, means a rebuild.
bool DisagreesWithCap(const game::SkillRecord& record, float cap) {
  if (!(record.Experience >= 0.0f)) return true;
  if (!(record.Threshold >= 0.0f)) return true;
  if (record.Threshold == 0.0f) return !(record.Level >= cap);  // below the cap, or unordered
  return record.Level >= cap;                                  // a threshold left at the cap
}

}  // namespace

game::SkillRecord* SkillRecordOf(game::SkillsObject* skills, std::uint32_t statId) {
  constexpr std::uint32_t stride = sizeof(game::SkillRecord);
  constexpr std::uint32_t firstRecord = offsetof(game::SkillDataBlock, Records);
  const std::uint32_t data = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(skills->Data));
  // data + 12 * id - 64, in 32-bit arithmetic
  return reinterpret_cast<game::SkillRecord*>(
      static_cast<std::uintptr_t>(data + firstRecord + stride * statId - stride * FirstSkillId));
}

std::uint16_t ReadActorLevel(void* actor) {
  return static_cast<std::uint16_t>(GameRoutine<game::ActorLevelRoutine>(ActorLevelFn)(actor));
}

float GetBaseStat(void* player, std::uint32_t statId) {
  void* owner = static_cast<char*>(player) + game::StatOwnerOffset;
  const std::uint32_t* operations = *static_cast<const std::uint32_t* const*>(owner);
  return GameRoutine<game::StatOwnerRoutine>(operations[game::StatOwnerOpBaseValue])(owner, statId);
}

void NormalizeSkillRecord(game::SkillsObject* skills, std::uint32_t statId) {
  // Preset as the game's own award routine presets them before it asks.
  float outputs[4] = {1.0f, 0.0f, 1.0f, 0.0f};
  const std::uint32_t answer = GameRoutine<game::SkillParamsRoutine>(SkillParamsFn)(
      statId, &outputs[0], &outputs[1], &outputs[2], &outputs[3]);
  if ((answer & 0xFF) == 0) return;
  game::SkillRecord* record = SkillRecordOf(skills, statId);
  if (!DisagreesWithCap(*record, SkillCapArray[SkillIndex(statId)])) return;
  record->Experience = 0.0f;
  const float nextLevel = record->Level + 1.0f;
  // Its load of the skill maximum is patched: it yields CurrentSkillCap, set by the caller.
  record->Threshold = GameRoutine<game::SkillThresholdRoutine>(SkillThresholdFn)(nextLevel, outputs[2], outputs[3]);
}

float LookupSkillMultiplier(const TSkillTableEx& settings, std::uint32_t statId) {
  void* player = CurrentPlayer();
  const float level = settings.UsePCLevel != 0 ? static_cast<float>(ReadActorLevel(player))
                                               : GetBaseStat(player, statId);
  float multiplier = 1.0f;
  for (const TMult& entry : settings.Tables[SkillIndex(statId)]) {
    const float breakpoint = entry.Level;
    if (breakpoint > level) break;
    multiplier = entry.Multiplier;
    if (!(breakpoint < level)) break;  // equal, or a NaN level: the first of equal breakpoints
  }
  return settings.BaseMults[SkillIndex(statId)] * multiplier;
}

extern "C" std::uint32_t __cdecl AwardSkillXpHandler(game::SkillsObject* skills,
                                                     const AwardArguments* arguments) noexcept {
  const std::uint32_t statId = arguments->StatId;
  float experience = arguments->Experience;
  if (IsSkill(statId)) {
    if (bUseSkillCaps != 0) {
      CurrentSkillCap = SkillCapArray[SkillIndex(statId)];  // before the check: a rebuild reads it
      NormalizeSkillRecord(skills, statId);
    }
    if (ApplyGainMults != 0 && bUseSkillExpGainMults != 0)
      experience = LookupSkillMultiplier(GainMultSettings, statId) * experience;
    if (bUsePCLevelSkillExpMults != 0) CurrentPcXpMult = LookupSkillMultiplier(PcLevelMultSettings, statId);
  }
  return GameRoutine<game::AwardSkillXpRoutine>(AwardSkillXpSite)(skills, statId, experience, arguments->Value3,
                                                                  arguments->Value4, arguments->Flag5 & 0xFF,
                                                                  arguments->Flag6 & 0xFF);
}

extern "C" void __cdecl RaiseSkillLevelsHandler(void* owner, std::uint32_t statId, std::uint32_t count) noexcept {
  if (count == 0) count = 1;
  game::SkillsObject* skills;
  std::memcpy(&skills, static_cast<const char*>(owner) + SkillsPtrOffset, sizeof skills);
  if (!IsSkill(statId)) return;
  if (bUseSkillCaps != 0) {
    CurrentSkillCap = SkillCapArray[SkillIndex(statId)];
    NormalizeSkillRecord(skills, statId);
  }
  game::SkillRecord* record = SkillRecordOf(skills, statId);
  // The share of the way to the next level, carried over to the level reached; a NaN or zero
  // threshold carries nothing.
  const float threshold = record->Threshold;
  const double ratio = (threshold == 0.0f || threshold != threshold)
                           ? 0.0
                           : static_cast<double>(record->Experience) / static_cast<double>(threshold);
  for (std::uint32_t round = 0; round < count; ++round) {
    AwardArguments award{};
    award.StatId = statId;
    award.Experience = record->Threshold - record->Experience;  // exactly what the next level lacks
    award.Flag6 = round + 1 < count ? 1 : 0;  // only the last round runs the closing step
    ApplyGainMults = 0;
    AwardSkillXpHandler(skills, &award);
    ApplyGainMults = 1;
  }
  record->Experience = static_cast<float>(static_cast<double>(record->Threshold) * ratio +
                                          static_cast<double>(record->Experience));
}

}  // namespace drav
