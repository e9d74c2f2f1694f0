// Runs a few of the model game's routines, patched or not, and prints their results.
#include "demo/game_session.h"

#include <cstdio>

#include "modelgame/game_calls.h"
#include "modelgame/game_data.h"

namespace demo {

namespace {

using modelgame::Game;

constexpr std::uint32_t OneHanded = 6;
constexpr std::uint32_t Health = 24;
constexpr std::uint32_t CarryWeight = 32;
constexpr std::uint32_t Enchanting = 23;

void SkillAward(const modelgame::ModelLayout& layout, float level, float experience) {
  // A reference into the game's data, so the values printed below are those the routine left
  // behind.
  auto& record = Game.PlayerSkillData.Of(OneHanded);
  // The threshold is 10 * (level + 1): 160 for level 15, which the first award meets exactly, and
  // 1000 for level 99, which the second exceeds five times.
  record = {level, 0.0f, 10.0f * (level + 1.0f)};
  modelgame::CallXpForwarder(layout, &Game.PlayerSkills, OneHanded, experience);
  std::printf("  OneHanded %g, awarded %g experience: level %g, experience %g of %g\n", level, experience,
              record.Level, record.Experience, record.Threshold);
}

}  // namespace

void PlaySession(const modelgame::ModelLayout& layout) {
  Game.Player.Level = 10;
  SkillAward(layout, 15.0f, 160.0f);
  SkillAward(layout, 99.0f, 5000.0f);

  modelgame::LevelUpChoice choice{};
  choice.StatId = Health;
  // Health and carry weight are copied before the call because the routine changes them in place.
  const float health = Game.Player.Stats.Base[Health];
  const float carry = Game.Player.Stats.Base[CarryWeight];
  modelgame::CallLevelUpGains(layout, &choice);
  std::printf("  level-up at character level %u, Health chosen: Health %g -> %g, carry weight %g -> %g\n",
              Game.Player.Level, health, Game.Player.Stats.Base[Health], carry, Game.Player.Stats.Base[CarryWeight]);

  // Read before the award for the same reason; the new count comes from the game's data.
  const unsigned perks = Game.Player.PerkCount;
  modelgame::CallPerkAward(layout, 1);
  std::printf("  perk award: unspent perk points %u -> %u\n", perks, static_cast<unsigned>(Game.Player.PerkCount));

  // High enough for an enchanter cap to show: with a setting of 199, ClampEnchantingLevel returns
  // 199 instead of 250. The value stays in the model after the session.
  Game.Player.Stats.Base[Enchanting] = 250.0f;
  modelgame::EnchantItem item{};
  modelgame::CallEnchantMagnitude(layout, &item);
  std::printf("  enchanting with Enchanting 250: the magnitude formula used level %g\n", Game.LastEnchantLevel);
}

}  // namespace demo
