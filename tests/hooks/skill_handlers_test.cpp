// The skill handlers' routines in the model game: record repair, multiplier lookup, level and
// base-value reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "hooks/skill_handlers.h"
#include "skill_fixture.h"

namespace skilltest {
namespace {

using modelgame::Game;
using modelgame::SkillRecord;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The handlers are called directly here, not through their hooks. With the caps switch on, the
// patched maximum in the model's threshold routine is CurrentSkillCap, so a rebuilt threshold
// depends on what a test puts there.
class SkillHandlers : public SkillGame {
 protected:
  // LayOut sets CurrentSkillCap to 0.0 and the caps to 100, so a test that needs another value has
  // to write it after this.
  void SetUp() override { LayOut({&drav::bUseSkillCaps}); }
};

TEST_F(SkillHandlers, SkillRecordOfAddressesEachSkillsRecord) {
  const auto data = reinterpret_cast<std::uintptr_t>(&Game.PlayerSkillData);
  EXPECT_EQ(data + 8, reinterpret_cast<std::uintptr_t>(drav::SkillRecordOf(PlayerSkills(), OneHanded)));
  // Records are 12 bytes each and begin 8 bytes in with stat id 6, so Enchanting, id 23, lies at 8
  // + 12 * (23 - 6) = 212.
  EXPECT_EQ(data + 8 + 12 * 17, reinterpret_cast<std::uintptr_t>(drav::SkillRecordOf(PlayerSkills(), Enchanting)));
  EXPECT_EQ(static_cast<void*>(&Record(Smithing)), drav::SkillRecordOf(PlayerSkills(), Smithing));
}

// A record disagrees when its experience or threshold is negative or NaN, when the threshold is
// zero although the level has not reached the cap, or when it is positive although the level has.
// A NaN level counts as not having reached it: threshold 0.0 is rebuilt, 50.0 stays.
// RebuiltThreshold is not read where Rebuilt is false.
struct NormalizeCase {
  float Experience;
  float Threshold;
  float Level;
  bool Rebuilt;
  float RebuiltThreshold;  // the model's threshold for Level + 1: 10 * (Level + 1), 0.0 above the cap
};

// The cap is 100; the model's SkillThresholdFn gives 10 * level up to its (patched) maximum.
const std::vector<NormalizeCase> NormalizeCases = {
    {-1.0f, 50.0f, 20.0f, true, 210.0f},   {NaN, 50.0f, 20.0f, true, 210.0f},
    {5.0f, NaN, 20.0f, true, 210.0f},      {5.0f, -3.0f, 20.0f, true, 210.0f},
    {5.0f, 0.0f, 99.0f, true, 1000.0f},    {5.0f, -0.0f, 99.0f, true, 1000.0f},
    {5.0f, 0.0f, 100.0f, false, 0.0f},     {5.0f, -0.0f, 100.0f, false, 0.0f},
    {5.0f, 0.0f, 130.0f, false, 0.0f},     {5.0f, 0.0f, NaN, true, 0.0f},
    {5.0f, 50.0f, 100.0f, true, 0.0f},     {5.0f, 50.0f, 120.0f, true, 0.0f},
    {5.0f, 50.0f, 99.0f, false, 0.0f},     {5.0f, 50.0f, NaN, false, 0.0f},
    {-0.0f, 50.0f, 20.0f, false, 0.0f},    {0.0f, 0.0f, 100.0f, false, 0.0f},
};

// Bit patterns are compared because float equality would fail a kept NaN against itself and would
// accept 0.0 in place of a kept -0.0.
void ExpectSameBits(float expected, float actual, const char* field, std::size_t index) {
  EXPECT_EQ(Bits(expected), Bits(actual)) << field << " of case " << index << ": " << expected << " vs " << actual;
}

TEST_F(SkillHandlers, NormalizeSkillRecordRebuildsExactlyTheRecordsThatDisagreeWithTheCap) {
  drav::CurrentSkillCap = 100.0f;  // as the callers copy it before the check
  for (std::size_t i = 0; i < NormalizeCases.size(); ++i) {
    const NormalizeCase& c = NormalizeCases[i];
    Record(Smithing) = SkillRecord{c.Level, c.Experience, c.Threshold};
    drav::NormalizeSkillRecord(PlayerSkills(), Smithing);
    const SkillRecord& r = Record(Smithing);
    ExpectSameBits(c.Level, r.Level, "Level", i);
    if (c.Rebuilt) {
      // A rebuild drops the experience and works the threshold out again for the next level: at
      // level 20 that is 10 * 21 = 210.
      ExpectSameBits(0.0f, r.Experience, "Experience", i);
      ExpectSameBits(c.RebuiltThreshold, r.Threshold, "Threshold", i);
    } else {
      ExpectSameBits(c.Experience, r.Experience, "Experience", i);
      ExpectSameBits(c.Threshold, r.Threshold, "Threshold", i);
    }
  }
  // Only the skill's own record is touched.
  for (std::uint32_t id : {Smithing - 1, Smithing + 1}) {
    // The neighbours still hold the model's starting record, level 15 with 10 * 16 = 160 to reach;
    // a write at a wrong offset would show here.
    EXPECT_EQ(15.0f, Record(id).Level);
    EXPECT_EQ(0.0f, Record(id).Experience);
    EXPECT_EQ(160.0f, Record(id).Threshold);
  }
}

TEST_F(SkillHandlers, NormalizeSkillRecordLeavesEveryRecordWhenTheSkillHasNoParameters) {
  // Params starts at the first skill, id 6, so Smithing is entry 4. Without parameters there is
  // nothing to compute a threshold from, so even the negative and NaN rows keep their bits.
  Game.Params[Smithing - 6].HasParams = 0;
  for (std::size_t i = 0; i < NormalizeCases.size(); ++i) {
    const NormalizeCase& c = NormalizeCases[i];
    Record(Smithing) = SkillRecord{c.Level, c.Experience, c.Threshold};
    drav::NormalizeSkillRecord(PlayerSkills(), Smithing);
    ExpectSameBits(c.Experience, Record(Smithing).Experience, "Experience", i);
    ExpectSameBits(c.Threshold, Record(Smithing).Threshold, "Threshold", i);
  }
}

TEST_F(SkillHandlers, NormalizeSkillRecordReadsOnlyTheLowByteOfTheAnswer) {
  drav::CurrentSkillCap = 100.0f;
  // AL is zero while the rest of EAX is set; a test of the whole register would take this for true
  // and rebuild the record.
  StandInSkillParams(0xFFFFFF00);
  Record(Smithing) = SkillRecord{20.0f, -1.0f, 50.0f};
  drav::NormalizeSkillRecord(PlayerSkills(), Smithing);
  EXPECT_EQ(1u, ParamsAnswer.Calls);
  EXPECT_EQ(-1.0f, Record(Smithing).Experience);
  EXPECT_EQ(50.0f, Record(Smithing).Threshold);

  // A true answer that writes no outputs: the threshold comes from the presets 1.0 and 0.0.
  StandInSkillParams(0x00000101);
  // The record still has its negative experience from the first half, so this call has something
  // to rebuild.
  drav::NormalizeSkillRecord(PlayerSkills(), Smithing);
  EXPECT_EQ(0.0f, Record(Smithing).Experience);
  // 1.0 * 21 + 0.0 = 21, where the model's own parameters would give 210.
  EXPECT_EQ(21.0f, Record(Smithing).Threshold);
}

TEST_F(SkillHandlers, NormalizeSkillRecordChecksAgainstTheSkillsOwnCapAboveTheGamesMaximum) {
  drav::SkillCapArray[drav::SkillIndex(Smithing)] = 150.0f;
  drav::CurrentSkillCap = 150.0f;
  Record(Smithing) = SkillRecord{120.0f, 5.0f, 0.0f};  // the game left it at its own maximum
  drav::NormalizeSkillRecord(PlayerSkills(), Smithing);
  EXPECT_EQ(0.0f, Record(Smithing).Experience);
  EXPECT_EQ(1210.0f, Record(Smithing).Threshold);  // the patched load let level 121 through

  // At the cap itself a zero threshold agrees with the level, so the leftover experience of 5.0 is
  // kept.
  Record(Smithing) = SkillRecord{150.0f, 5.0f, 0.0f};
  drav::NormalizeSkillRecord(PlayerSkills(), Smithing);
  EXPECT_EQ(5.0f, Record(Smithing).Experience);
  EXPECT_EQ(0.0f, Record(Smithing).Threshold);
}

struct LookupCase {
  float Level;
  float Multiplier;
};

// Writes each level as the skill's base value, so the settings passed in need UsePCLevel at 0;
// otherwise the character's level would choose the entry.
void ExpectLookups(drav::TSkillTableEx& settings, std::uint32_t id, const std::vector<LookupCase>& cases) {
  for (const LookupCase& c : cases) {
    Game.Player.Stats.Base[id] = c.Level;
    EXPECT_EQ(c.Multiplier, drav::LookupSkillMultiplier(settings, id)) << "at level " << c.Level;
  }
}

TEST_F(SkillHandlers, LookupSkillMultiplierTakesTheLastBreakpointAtOrBelowTheBaseLevel) {
  drav::GainMultSettings.BaseMults[drav::SkillIndex(Sneak)] = 1.5f;
  drav::GainMultSettings.Tables[drav::SkillIndex(Sneak)] = {{1, 2.0f}, {50, 4.0f}};
  ExpectLookups(drav::GainMultSettings, Sneak,
                {{0.0f, 1.5f}, {0.5f, 1.5f}, {1.0f, 3.0f}, {49.0f, 3.0f}, {49.9f, 3.0f}, {50.0f, 6.0f},
                 {80.0f, 6.0f}, {NaN, 3.0f}});
  // Another skill's table and factor are not read.
  ExpectLookups(drav::GainMultSettings, Smithing, {{80.0f, 1.0f}});
}

// The results fit a search for the first breakpoint not below the level that steps back one entry
// if that breakpoint is above it: level 10 stops at the first 10, while 15 stops at 20 and steps
// back to the second 10.
TEST_F(SkillHandlers, LookupSkillMultiplierOfEqualBreakpointsTakesTheFirstAtTheLevelAndTheLastAbove) {
  drav::PcLevelMultSettings.Tables[drav::SkillIndex(OneHanded)] = {{10, 2.0f}, {10, 3.0f}, {20, 5.0f}};
  ExpectLookups(drav::PcLevelMultSettings, OneHanded,
                {{9.0f, 1.0f}, {10.0f, 2.0f}, {15.0f, 3.0f}, {20.0f, 5.0f}, {25.0f, 5.0f}});
}

TEST_F(SkillHandlers, LookupSkillMultiplierOfAnEmptyTableIsTheBaseFactor) {
  drav::GainMultSettings.BaseMults[drav::SkillIndex(Enchanting)] = 0.25f;
  ExpectLookups(drav::GainMultSettings, Enchanting, {{0.0f, 0.25f}, {10000.0f, 0.25f}, {NaN, 0.25f}});
}

TEST_F(SkillHandlers, LookupSkillMultiplierWithUsePcLevelTakesTheCharactersLevel) {
  drav::TSkillTableEx& settings = drav::PcLevelMultSettings;
  settings.UsePCLevel = 1;
  settings.BaseMults[drav::SkillIndex(Sneak)] = 2.0f;
  settings.Tables[drav::SkillIndex(Sneak)] = {{5, 3.0f}, {300, 7.0f}};
  Game.Player.Stats.Base[Sneak] = 1000.0f;  // the skill's level is not what chooses
  // 299 and 300 straddle a breakpoint too large for a byte, and 65535 read as a signed word would
  // be -1 and give 2.0.
  for (const auto& [level, expected] : std::vector<std::pair<std::uint16_t, float>>{
           {1, 2.0f}, {5, 6.0f}, {299, 6.0f}, {300, 14.0f}, {65535, 14.0f}}) {
    Game.Player.Level = level;
    EXPECT_EQ(expected, drav::LookupSkillMultiplier(settings, Sneak)) << "at character level " << level;
  }
}

TEST_F(SkillHandlers, LookupSkillMultiplierReadsThePlayerThatTheGameHoldsAtThatMoment) {
  drav::GainMultSettings.Tables[drav::SkillIndex(Sneak)] = {{50, 4.0f}};
  Game.Player.Stats.Base[Sneak] = 10.0f;
  modelgame::PlayerObject other = Game.Player;
  other.Stats.Base[Sneak] = 60.0f;
  EXPECT_EQ(1.0f, drav::LookupSkillMultiplier(drav::GainMultSettings, Sneak));
  // Moves the lookup from base level 10 to 60, past the breakpoint at 50; a player address
  // remembered from the first call would still give 1.0.
  Game.PlayerPtr = &other;
  EXPECT_EQ(4.0f, drav::LookupSkillMultiplier(drav::GainMultSettings, Sneak));
  // The copy is a local, so the game's global pointer must leave it before the test returns.
  Game.PlayerPtr = &Game.Player;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"  // thiscall on a free function: the game's convention
std::uint32_t __attribute__((thiscall)) LevelWithUpperHalfSet(void*) { return 0xDEAD0123; }
#pragma GCC diagnostic pop

TEST_F(SkillHandlers, ReadActorLevelIsAxOfTheGamesRoutine) {
  Game.Player.Level = 65535;
  // The largest 16-bit level comes back as 65535, not sign-extended to -1.
  EXPECT_EQ(65535, drav::ReadActorLevel(&Game.Player));
  Game.Player.Level = 300;
  EXPECT_EQ(300, drav::ReadActorLevel(&Game.Player));
  drav::ActorLevelFn = CodeAddress(&LevelWithUpperHalfSet);
  EXPECT_EQ(0x0123, drav::ReadActorLevel(&Game.Player));
}

TEST_F(SkillHandlers, GetBaseStatIsTheStatOwnersBaseValue) {
  Game.Player.Stats.Base[Smithing] = 42.5f;
  Game.Player.Stats.Modifier[Smithing] = 7.0f;  // the current value is not the base value
  EXPECT_EQ(42.5f, drav::GetBaseStat(&Game.Player, Smithing));
  // Sneak was not written and still has the model's starting value, so the id does select the
  // stat.
  EXPECT_EQ(15.0f, drav::GetBaseStat(&Game.Player, Sneak));
}

}  // namespace
}  // namespace skilltest
