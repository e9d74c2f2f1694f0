// The four skill entry points, run by the register probe: their register, stack and x87
// contracts, and what they hand the game's routines.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hooks/entry_points.h"
#include "modelgame/code_area.h"
#include "modelgame/register_probe.h"
#include "skill_fixture.h"

namespace skilltest {
namespace {

using modelgame::Game;
using modelgame::ProbeCall;
using modelgame::ProbeResult;
using modelgame::RunProbe;
using modelgame::SkillRecord;

constexpr std::uint32_t StackSentinel = 0x5E7715E1;  // the caller's word above the arguments
// Both values are exact in binary, so they can be compared for equality after the round trip
// through the x87 registers.
const std::vector<double> CallerX87 = {-7.25, 3.5};  // what the caller keeps on the x87 stack

// Builds a call with marked registers, so that a changed one stands out. The first word of `stack`
// is the first argument; hooks that take an object in ECX need call.In.Ecx set afterwards.
ProbeCall ProbeOf(void (*entry)(), std::vector<std::uint32_t> stack) {
  ProbeCall call;
  call.Target = drav::EntryAddress(entry);
  call.In = hookstest::MarkedRegisters();
  call.Stack = std::move(stack);
  call.X87 = CallerX87;
  return call;
}

// The caller's x87 entries below `pushed` new ones are as it left them.
void ExpectCallerX87Kept(const ProbeResult& result, std::size_t pushed) {
  ASSERT_EQ(CallerX87.size() + pushed, result.X87.size());
  for (std::size_t i = 0; i < CallerX87.size(); ++i)
    EXPECT_EQ(static_cast<long double>(CallerX87[i]), result.X87[pushed + i]);
}

// There is no SetUp here: each test calls LayOut with its own switches, because the switches that
// are on decide which patches get installed.
class SkillEntryPoints : public SkillGame {};

TEST_F(SkillEntryPoints, CurrentSkillCapHookPushesTheCapAndChangesNothingElse) {
  LayOut({&drav::bUseSkillCaps});
  // A bare RET under the same probe shows the flags the hook must leave.
  const std::uint32_t bareReturn = modelgame::RequiredAreaBegin + 0x100;
  *reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(bareReturn)) = 0xC3;
  // Same registers, stack and x87 contents as the hook's runs, with only the target exchanged, so
  // a difference in flags comes from the hook.
  ProbeCall reference = ProbeOf(&CurrentSkillCapHook, {StackSentinel});
  reference.Target = bareReturn;
  const ProbeResult expected = RunProbe(reference);

  for (const float cap : {0.0f, 123.5f, -1.0f}) {
    drav::CurrentSkillCap = cap;
    const ProbeResult result = RunProbe(ProbeOf(&CurrentSkillCapHook, {StackSentinel}));
    // Compares EAX, ECX and EDX too, which an ordinary call may change; this hook has to leave
    // them alone.
    hookstest::ExpectRegisters(hookstest::MarkedRegisters(), result.Out);
    EXPECT_EQ(expected.Flags, result.Flags);
    // No argument is taken from the stack: the sentinel is still on top once the return address is
    // gone.
    EXPECT_EQ(0, result.EspDelta);
    EXPECT_EQ(StackSentinel, result.StackTop);
    ExpectCallerX87Kept(result, 1);
    EXPECT_EQ(static_cast<long double>(cap), result.X87[0]);
  }
}

// The hook calls PcXpFn, multiplies at the x87 stack's precision and rounds the product once to a
// float. In the third case 25 * 0.3f is about 7.5000003; times 1.25 and rounded once it gives
// 9.375, while rounding before the multiplication moves the result to the next float.
TEST_F(SkillEntryPoints, CharacterXpHookScalesTheGamesValueBeforeRoundingIt) {
  LayOut({&drav::bUsePCLevelSkillExpMults});
  struct Case {
    float Level;      // PcXpFn's argument: the model's value is Level * PcXpPerSkillLevel
    float PerLevel;
    float Multiplier;
    float Expected;
  };
  const Case cases[] = {
      {25.0f, 0.5f, 2.0f, 25.0f},  // 12.5 * 2.0
      {25.0f, 0.5f, 0.0f, 0.0f},   // the multiplier before any award
      // 25 * 0.3f is no float: rounded first, the product would be 9.375001.
      {25.0f, 0.3f, 1.25f, 9.375f},
  };
  for (const Case& c : cases) {
    Game.PcXpPerSkillLevel = c.PerLevel;
    drav::CurrentPcXpMult = c.Multiplier;
    const ProbeResult result = RunProbe(ProbeOf(&CharacterXpHook, {Bits(c.Level), StackSentinel}));
    hookstest::ExpectCalleeSaved(hookstest::MarkedRegisters(), result.Out);
    // Zero because the caller cleans up under this convention; the argument word is therefore what
    // the stack top shows below.
    EXPECT_EQ(0, result.EspDelta);           // the game removes its argument
    EXPECT_EQ(Bits(c.Level), result.StackTop);  // and finds it as it pushed it
    ExpectCallerX87Kept(result, 1);
    EXPECT_EQ(static_cast<long double>(c.Expected), result.X87[0]) << c.Level << " * " << c.PerLevel;
  }
  const float roundedFirst = static_cast<float>(25.0f * 0.3f) * 1.25f;
  EXPECT_NE(9.375f, roundedFirst);  // the third case tells the two apart
}

// The game's routine takes the object in ECX and removes its own arguments, and the hook in its
// place must do the same. The multipliers are 1.0 after the reset, so the experience arrives with
// its bits unchanged.
TEST_F(SkillEntryPoints, AwardSkillXpHookKeepsTheGamesConventionAndResult) {
  LayOut({&drav::bUseSkillCaps, &drav::bUseSkillExpGainMults, &drav::bUsePCLevelSkillExpMults});
  RecordAwards();
  const std::uint32_t skills = hookstest::AddressOf(PlayerSkills());
  ProbeCall call = ProbeOf(&AwardSkillXpHook, {Smithing, Bits(10.0f), 0x33333333, 0x44444444, 1, 0, StackSentinel});
  call.In.Ecx = skills;
  const ProbeResult result = RunProbe(call);
  ASSERT_EQ(1u, Recorder.Calls.size());
  EXPECT_EQ(AwardResult(0), result.Out.Eax);
  hookstest::ExpectCalleeSaved(hookstest::MarkedRegisters(), result.Out);
  // Six argument words of 4 bytes each, removed by the hook.
  EXPECT_EQ(24, result.EspDelta);
  EXPECT_EQ(StackSentinel, result.StackTop);
  ExpectCallerX87Kept(result, 0);
  const AwardCall& award = Recorder.Calls[0];
  EXPECT_EQ(static_cast<void*>(PlayerSkills()), award.Skills);
  EXPECT_EQ(Smithing, award.StatId);
  EXPECT_EQ(Bits(10.0f), award.ExperienceBits);
  EXPECT_EQ(0x33333333u, award.Value3);
  EXPECT_EQ(0x44444444u, award.Value4);
  EXPECT_EQ(1u, award.Flag5);
  EXPECT_EQ(0u, award.Flag6);
}

TEST_F(SkillEntryPoints, AwardSkillXpHookPassesOtherStatsThroughWithTheFlagWordsCleared) {
  LayOut({&drav::bUseSkillCaps, &drav::bUseSkillExpGainMults, &drav::bUsePCLevelSkillExpMults});
  // Factors other than 1.0, so that scaling by mistake would show in the experience or in
  // CurrentPcXpMult.
  for (drav::TSkillTableEx* settings : {&drav::GainMultSettings, &drav::PcLevelMultSettings})
    settings->BaseMults.fill(3.0f);
  RecordAwards();
  StandInSkillParams(1);
  const std::uint32_t oddExperience = 0x7FA00001;  // a signalling NaN: any float operation would change it
  // 5 and 24 lie just outside the skill ids 6 to 23. 0xFFFFFFFA is negative if read as signed, and
  // 0x80000010 has a low byte of 16, which is a skill id, so a check on a narrowed value would let
  // it in.
  for (const std::uint32_t id : {5u, 24u, 0u, 0xFFFFFFFAu, 0x80000010u}) {
    Recorder.Calls.clear();
    drav::CurrentSkillCap = 77.0f;
    drav::CurrentPcXpMult = 0.5f;
    ProbeCall call = ProbeOf(&AwardSkillXpHook, {id, oddExperience, 0xDEADBEEF, 0x12345678, 0xABCDEF01, 0x98765400});
    call.In.Ecx = hookstest::AddressOf(PlayerSkills());
    const ProbeResult result = RunProbe(call);
    ASSERT_EQ(1u, Recorder.Calls.size()) << id;
    const AwardCall& award = Recorder.Calls[0];
    EXPECT_EQ(id, award.StatId);
    EXPECT_EQ(oddExperience, award.ExperienceBits) << id;
    EXPECT_EQ(0xDEADBEEFu, award.Value3);
    EXPECT_EQ(0x12345678u, award.Value4);
    // Just the low byte of a flag word counts: 0xABCDEF01 arrives as 0x01 and 0x98765400 as 0x00.
    EXPECT_EQ(0x01u, award.Flag5) << id;
    EXPECT_EQ(0x00u, award.Flag6) << id;
    EXPECT_EQ(77.0f, drav::CurrentSkillCap) << id;
    EXPECT_EQ(0.5f, drav::CurrentPcXpMult) << id;
    EXPECT_EQ(AwardResult(0), result.Out.Eax);
    EXPECT_EQ(24, result.EspDelta);
  }
  EXPECT_EQ(0u, ParamsAnswer.Calls);
}

// -1.0 in a row means the variable was not written. The row with ApplyGainMults at 0 is the state
// during a raise: the gain factor is skipped and the experience stays 10.0, but the character
// multiplier is still set. The parameters are asked for in the rows with the caps switch, as the
// record check belongs to that switch.
TEST_F(SkillEntryPoints, AwardSkillXpHookSetsCapAndMultipliersOnlyByItsSwitches) {
  struct Case {
    std::vector<std::uint8_t*> Switches;
    std::uint8_t ApplyGainMults;
    float Experience;    // handed to the game for 10.0
    float SkillCap;      // while the game's routine runs
    float PcXpMult;
    std::uint32_t ParamsCalls;
  };
  const Case cases[] = {
      {{&drav::bUseSkillCaps}, 1, 10.0f, 140.0f, -1.0f, 1},
      {{&drav::bUseSkillExpGainMults}, 1, 25.0f, -1.0f, -1.0f, 0},
      {{&drav::bUsePCLevelSkillExpMults}, 1, 10.0f, -1.0f, 0.75f, 0},
      {{&drav::bUseSkillExpGainMults, &drav::bUsePCLevelSkillExpMults}, 0, 10.0f, -1.0f, 0.75f, 0},
      {{&drav::bUseSkillCaps, &drav::bUseSkillExpGainMults, &drav::bUsePCLevelSkillExpMults}, 1, 25.0f, 140.0f,
       0.75f, 1},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // Each row needs a fresh model. LayOutGame clears the switches, so they are set after it and
    // before Install, which reads them.
    layout_ = hookstest::LayOutGame(Version);
    ResetSkillSettings();
    for (std::uint8_t* flag : c.Switches) *flag = 1;
    hookstest::Install(Version);
    drav::SkillCapArray[drav::SkillIndex(Smithing)] = 140.0f;
    drav::GainMultSettings.BaseMults[drav::SkillIndex(Smithing)] = 2.5f;
    drav::PcLevelMultSettings.BaseMults[drav::SkillIndex(Smithing)] = 0.75f;
    drav::CurrentSkillCap = -1.0f;
    drav::CurrentPcXpMult = -1.0f;
    drav::ApplyGainMults = c.ApplyGainMults;
    RecordAwards();
    // The answer is false, so the record stays as it is while the call is still counted.
    StandInSkillParams(0);
    ProbeCall call = ProbeOf(&AwardSkillXpHook, {Smithing, Bits(10.0f), 0, 0, 1, 0});
    call.In.Ecx = hookstest::AddressOf(PlayerSkills());
    RunProbe(call);
    // Put back before the assertion below, which may leave the test early and would otherwise
    // carry a 0 into later code.
    drav::ApplyGainMults = 1;
    ASSERT_EQ(1u, Recorder.Calls.size()) << i;
    EXPECT_EQ(Bits(c.Experience), Recorder.Calls[0].ExperienceBits) << i;
    EXPECT_EQ(c.SkillCap, Recorder.Calls[0].SkillCap) << i;
    EXPECT_EQ(c.PcXpMult, Recorder.Calls[0].PcXpMult) << i;
    EXPECT_EQ(c.ParamsCalls, ParamsAnswer.Calls) << i;
  }
}

// Runs the raise hook with the award routine replaced by the recorder, so a skill gains levels
// just when a test sets Recorder.Effect.
class RaiseSkillLevels : public SkillGame {
 protected:
  void SetUp() override {
    LayOut({&drav::bUseSkillCaps, &drav::bUseSkillExpGainMults, &drav::bUsePCLevelSkillExpMults});
    // Has to follow LayOut, which resets the factors to 1.0. Had the factor been applied, an award
    // of 120 would arrive as 480.
    drav::GainMultSettings.BaseMults.fill(4.0f);  // never applied to a raise's awards
    RecordAwards();
  }

  // Runs the hook as the game calls the raise routine: ECX = the player, (id, count).
  ProbeResult Raise(std::uint32_t id, std::uint32_t count) {
    ProbeCall call = ProbeOf(&RaiseSkillLevelsHook, {id, count, StackSentinel});
    call.In.Ecx = hookstest::AddressOf(&Game.Player);
    const ProbeResult result = RunProbe(call);
    hookstest::ExpectCalleeSaved(hookstest::MarkedRegisters(), result.Out);
    // Two argument words, id and count, removed by the hook.
    EXPECT_EQ(8, result.EspDelta);
    EXPECT_EQ(StackSentinel, result.StackTop);
    ExpectCallerX87Kept(result, 0);
    return result;
  }
};

// Each round reads the record again and awards threshold minus experience: 160 - 40 = 120, then
// 170 - 1 = 169 and 180 - 1 = 179. Flag6 is 1 while further rounds follow and 0 in the last, which
// lets the closing step run once.
TEST_F(RaiseSkillLevels, EachRoundAwardsTheMissingExperienceWithoutMultiplierOrTransform) {
  Record(Smithing) = SkillRecord{15.0f, 40.0f, 160.0f};
  drav::SkillCapArray[drav::SkillIndex(Smithing)] = 140.0f;
  // Each award the game gets takes the skill one level up with 10 * level to go.
  Recorder.Effect = [](const AwardCall& call) {
    SkillRecord& r = Record(call.StatId);
    r.Level += 1.0f;
    r.Experience = 1.0f;
    r.Threshold = 10.0f * (r.Level + 1.0f);
  };
  Raise(Smithing, 3);
  ASSERT_EQ(3u, Recorder.Calls.size());
  const float missing[] = {120.0f, 169.0f, 179.0f};
  const std::uint32_t flag6[] = {1, 1, 0};
  for (std::size_t i = 0; i < 3; ++i) {
    const AwardCall& call = Recorder.Calls[i];
    EXPECT_EQ(static_cast<void*>(PlayerSkills()), call.Skills);
    EXPECT_EQ(Smithing, call.StatId);
    EXPECT_EQ(Bits(missing[i]), call.ExperienceBits) << i;
    EXPECT_EQ(0u, call.Value3);
    EXPECT_EQ(0u, call.Value4);
    EXPECT_EQ(0u, call.Flag5);
    EXPECT_EQ(flag6[i], call.Flag6) << i;
    // The raise holds ApplyGainMults at 0 during its awards and sets it back to 1 afterwards, as
    // checked below the loop.
    EXPECT_EQ(0, call.ApplyGainMults) << i;
    EXPECT_EQ(140.0f, call.SkillCap);
  }
  EXPECT_EQ(1, drav::ApplyGainMults);
  // The share 40 / 160 carries over to the threshold reached: 1 + 190 * 0.25.
  EXPECT_EQ(18.0f, Record(Smithing).Level);
  EXPECT_EQ(48.5f, Record(Smithing).Experience);
  EXPECT_EQ(190.0f, Record(Smithing).Threshold);
}

// The count is tested after the round, so 0 acts like 1. The starting record has no experience, so
// the whole threshold of 160 is missing.
TEST_F(RaiseSkillLevels, ACountOfZeroRaisesOnceAndRunsTheClosingStep) {
  Raise(Smithing, 0);
  ASSERT_EQ(1u, Recorder.Calls.size());
  EXPECT_EQ(0u, Recorder.Calls[0].Flag6);
  EXPECT_EQ(Bits(160.0f), Recorder.Calls[0].ExperienceBits);
}

// The share is taken before the awards as experience / threshold; afterwards share * new threshold
// is added to what the awards left. An unchanged record thus gets 25 + 0.25 * 100 = 50. A zero
// threshold gives no share, which avoids a division by zero.
TEST_F(RaiseSkillLevels, KeepsTheShareOfTheWayToTheNextLevel) {
  struct Case {
    SkillRecord Before;
    SkillRecord LeftByAwards;  // nothing when Level is 0
    float Experience;
  };
  const Case cases[] = {
      {{30.0f, 25.0f, 100.0f}, {31.0f, 0.0f, 120.0f}, 30.0f},  // 0.25 of 120
      {{30.0f, 5.0f, 0.0f}, {31.0f, 7.0f, 50.0f}, 7.0f},       // no threshold: no share
      {{30.0f, 25.0f, 100.0f}, {0.0f, 0.0f, 0.0f}, 50.0f},     // unchanged: twice the experience
  };
  // The hook reads the switch when it runs, so clearing it after the patches are installed still
  // takes effect. With it on, the second row's zero threshold at level 30 would be rebuilt before
  // the share is taken.
  drav::bUseSkillCaps = 0;  // the records are taken as they stand
  drav::CurrentSkillCap = 77.0f;
  StandInSkillParams(1);
  for (const Case& c : cases) {
    Record(Sneak) = c.Before;
    Recorder.Effect = [&c](const AwardCall&) {
      if (c.LeftByAwards.Level != 0.0f) Record(Sneak) = c.LeftByAwards;
    };
    Raise(Sneak, 1);
    EXPECT_EQ(c.Experience, Record(Sneak).Experience) << c.Before.Experience << " / " << c.Before.Threshold;
  }
  EXPECT_EQ(0u, ParamsAnswer.Calls);
  EXPECT_EQ(77.0f, drav::CurrentSkillCap);
}

// Ids outside 6 to 23 end the hook before it touches a record, the hand-off variables or the
// game's routines. Raise still checks that both arguments are removed and the saved registers
// kept.
TEST_F(RaiseSkillLevels, AnyOtherStatDoesNothing) {
  Record(Smithing) = SkillRecord{15.0f, 40.0f, 160.0f};
  for (const std::uint32_t id : {30u, 5u, 24u, 0xFFFFFFFFu}) {
    drav::CurrentSkillCap = 77.0f;
    drav::CurrentPcXpMult = 0.5f;
    StandInSkillParams(1);
    Raise(id, 3);
    EXPECT_TRUE(Recorder.Calls.empty()) << id;
    EXPECT_EQ(0u, ParamsAnswer.Calls) << id;
    EXPECT_EQ(77.0f, drav::CurrentSkillCap);
    EXPECT_EQ(0.5f, drav::CurrentPcXpMult);
    EXPECT_EQ(1, drav::ApplyGainMults);
  }
  EXPECT_EQ(40.0f, Record(Smithing).Experience);
}

}  // namespace
}  // namespace skilltest
