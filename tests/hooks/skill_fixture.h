// The model game with the skill hooks' settings at known values, and stand-ins for the game's
// award routine and SkillParamsFn that record how the hooks call them.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "hooks/game_interface.h"
#include "hooks/handoff.h"
#include "modelgame/game_data.h"
#include "patched_model.h"
#include "patching/game_values.h"
#include "settings/settings_vars.h"
#include "sites/game_sites.h"

namespace skilltest {

inline constexpr std::uint32_t Version = hookstest::NewerFormVersion;
inline constexpr std::uint32_t OneHanded = 6;
inline constexpr std::uint32_t Smithing = 10;
inline constexpr std::uint32_t Sneak = 15;
inline constexpr std::uint32_t Enchanting = 23;

// Caps 100, every multiplier 1.0 with an empty table, the skill level choosing (not UsePCLevel);
// the hand-off variables at their load values.
inline void ResetSkillSettings() {
  drav::SkillCapArray.fill(100.0f);
  for (drav::TSkillTableEx* settings : {&drav::GainMultSettings, &drav::PcLevelMultSettings}) {
    settings->UsePCLevel = 0;
    settings->BaseMults.fill(1.0f);
    for (drav::TMultTable& table : settings->Tables) table.clear();
  }
  drav::CurrentSkillCap = 0.0f;
  drav::CurrentPcXpMult = 0.0f;
  drav::ApplyGainMults = 1;
}

inline modelgame::SkillRecord& Record(std::uint32_t statId) { return modelgame::Game.PlayerSkillData.Of(statId); }

inline drav::game::SkillsObject* PlayerSkills() {
  return reinterpret_cast<drav::game::SkillsObject*>(&modelgame::Game.PlayerSkills);
}

inline std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

template <class Function>
std::uint32_t CodeAddress(Function* function) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(function));
}

// One call of the game's award routine, as the stand-in saw it.
struct AwardCall {
  void* Skills;
  std::uint32_t StatId;
  std::uint32_t ExperienceBits;
  std::uint32_t Value3;
  std::uint32_t Value4;
  std::uint32_t Flag5;
  std::uint32_t Flag6;
  std::uint8_t ApplyGainMults;  // the hand-off variables at the time of the call
  float SkillCap;
  float PcXpMult;
};

// The award routine's stand-in: records each call, runs Effect (when set) on it, and returns
// AwardResult(number of the call) in EAX.
struct AwardRecorder {
  std::vector<AwardCall> Calls;
  std::function<void(const AwardCall&)> Effect;
};
inline AwardRecorder Recorder;

inline constexpr std::uint32_t AwardResult(std::size_t call) { return 0x5A110000u + static_cast<std::uint32_t>(call); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"  // thiscall on a free function: the game's convention
inline std::uint32_t __attribute__((thiscall)) RecordAward(void* skills, std::uint32_t statId, std::uint32_t experience,
                                                           std::uint32_t value3, std::uint32_t value4,
                                                           std::uint32_t flag5, std::uint32_t flag6) {
  const AwardCall call{skills, statId, experience, value3, value4, flag5, flag6,
                       drav::ApplyGainMults, drav::CurrentSkillCap, drav::CurrentPcXpMult};
  Recorder.Calls.push_back(call);
  if (Recorder.Effect) Recorder.Effect(call);
  return AwardResult(Recorder.Calls.size() - 1);
}
#pragma GCC diagnostic pop

// Points the hooks' calls of the award routine at the recorder, with no effect.
inline void RecordAwards() {
  Recorder = AwardRecorder{};
  drav::AwardSkillXpSite = CodeAddress(&RecordAward);
}

// SkillParamsFn's stand-in: answers Answer in EAX (only AL counts) without writing its outputs.
struct ParamsStandIn {
  std::uint32_t Answer = 1;
  std::uint32_t Calls = 0;
};
inline ParamsStandIn ParamsAnswer;

inline std::uint32_t __cdecl AnswerSkillParams(std::uint32_t, float*, float*, float*, float*) {
  ++ParamsAnswer.Calls;
  return ParamsAnswer.Answer;
}

inline void StandInSkillParams(std::uint32_t answer) {
  ParamsAnswer = ParamsStandIn{answer, 0};
  drav::SkillParamsFn = CodeAddress(&AnswerSkillParams);
}

// A fresh model of Version with the skill settings reset, the given switches on and their patches
// installed.
class SkillGame : public ::testing::Test {
 protected:
  void LayOut(std::initializer_list<std::uint8_t*> switches) {
    layout_ = hookstest::LayOutGame(Version);
    ResetSkillSettings();
    for (std::uint8_t* flag : switches) *flag = 1;
    hookstest::Install(Version);
  }

  modelgame::ModelLayout layout_;
};

}  // namespace skilltest
