// Storage and start-of-game values of the model game's objects and globals.
#include "modelgame/game_data.h"

#include <cstring>

namespace modelgame {

// Generated code embeds the absolute addresses of this object's members, so a reset overwrites it
// in place and never replaces it.
GameGlobals Game{};
const GameConstants Constants{0.0f, 1.0f, 100.0f, "%s increased to %d"};

// The operation table outlives the clearing: LayOutAt fills it before calling this, and a later
// reset must leave the current layout's routines reachable through the player.
void ResetGameData() {
  std::uint32_t savedVtable[StatOwnerOperationCount];
  std::memcpy(savedVtable, Game.StatOwnerVtable, sizeof(savedVtable));
  std::memset(&Game, 0, sizeof(Game));
  std::memcpy(Game.StatOwnerVtable, savedVtable, sizeof(savedVtable));

  Game.SkillMaximum = 100.0f;
  Game.FormulaLimit = 100.0f;
  Game.SneakMasteryValue = 100.0f;
  Game.SneakTestFlags = 1;
  Game.AttributeGain = 10;
  Game.CarryWeightGain = 5.0f;
  Game.PcXpPerSkillLevel = 0.5f;
  Game.XpDifficultyMult = 1.0f;
  Game.LevelUpBase = 75.0f;
  Game.LevelUpMult = 25.0f;
  // Both steps are powers of two, so whole levels give exact factors: level 15 makes 1 + 15/64 =
  // 1.234375 here.
  Game.EnchantMagnitudePerLevel = 1.0f / 64;
  Game.EnchantChargesPerLevel = 1.0f / 32;
  Game.EnchantMaxMagnitude = 1000.0f;
  Game.EnchantCostMult = 1.0f;
  const float soulFactors[SoulSizeCount] = {0.0f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f};
  for (std::uint32_t size = 0; size < SoulSizeCount; ++size) Game.SoulFactors[size] = soulFactors[size];

  for (SkillParams& params : Game.Params) params = SkillParams{1.0f, 0.0f, 10.0f, 0.0f, 1};

  SkillDataBlock& data = Game.PlayerSkillData;
  data.LevelProgress = 0.0f;
  // Needs the two settings assigned above; at level 1 it gives 75 + 25 * 1 = 100.
  data.LevelThreshold = Game.LevelUpBase + Game.LevelUpMult * 1.0f;
  // 160 is 10 * 16 + 0, the parameters above applied to the next level.
  for (SkillRecord& record : data.Skills) record = SkillRecord{15.0f, 0.0f, 160.0f};
  Game.PlayerSkills.Data = &data;

  PlayerObject& player = Game.Player;
  player.Stats.Vtable = Game.StatOwnerVtable;
  // Skill levels are held here too, apart from the records; modifiers stay 0.0 from the clearing.
  for (std::uint32_t id = FirstSkillId; id <= LastSkillId; ++id) player.Stats.Base[id] = 15.0f;
  player.Stats.Base[HealthId] = 100.0f;
  player.Stats.Base[MagickaId] = 100.0f;
  player.Stats.Base[StaminaId] = 100.0f;
  player.Stats.Base[CarryWeightId] = 300.0f;
  player.Level = 1;
  player.Skills = &Game.PlayerSkills;

  Game.PlayerPtr = &player;
  Game.FormulaBonusTable = Game.FormulaBonus;
}

}  // namespace modelgame
