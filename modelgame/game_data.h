// The model game's objects and globals: ordinary data of the executable that tests set and read.
#pragma once

#include <cstdint>

#include "modelgame/game_records.h"

namespace modelgame {

// The game's settings and state that its code reads through absolute addresses.
struct GameGlobals {
  // Objects.
  PlayerObject Player;
  SkillsObject PlayerSkills;
  SkillDataBlock PlayerSkillData;
  std::uint32_t StatOwnerVtable[StatOwnerOperationCount];  // filled by each layout
  float FormulaBonus[StatCount];  // per-stat bonus that only the stat getter adds
  SkillParams Params[SkillCount];  // Params[n - 6] belongs to StatId n

  // Cells the code loads pointers from.
  PlayerObject* PlayerPtr;     // the player-object cell (PlayerPtrCell)
  float* FormulaBonusTable;    // loaded by the stat getter's first instruction
  void* SneakExcludedActor;    // the Sneak test skips this actor
  std::uint8_t InMenuMode;     // the Sneak test does nothing while it is set
  std::uint32_t SneakTestFlags;  // bit 0: the Sneak test is enabled (1)

  // Settings.
  float SkillMaximum;          // the skill maximum, loaded three times by the award routine
  float FormulaLimit;          // the clamp of formula values: at or above it a value becomes 100.0
  float SneakMasteryValue;     // K: the Sneak test goes on only when the value equals it
  std::int32_t AttributeGain;  // integer gain of the attribute chosen at level-up
  float CarryWeightGain;       // float carry-weight gain of a Stamina choice
  float PcXpPerSkillLevel;     // PcXpFn(level) = level * this
  float XpDifficultyMult;      // a skill-use award's experience (flag5 set) is multiplied by it
  float LevelUpBase;           // character threshold after a level-up: base + mult * level
  float LevelUpMult;
  float EnchantMagnitudePerLevel;  // magnitude = base * (1 + level * this)
  float EnchantChargesPerLevel;    // charges = base * (1 + level * this) * soul factor, truncated
  float EnchantMaxMagnitude;       // each effect's magnitude is clamped at this
  float EnchantCostMult;           // an effect's cost = magnitude * base cost * this
  float SoulFactors[SoulSizeCount];  // charges are multiplied by the soul size's factor

  // Observable effects.
  std::uint32_t AwardCount;            // awards the award routine applied to a skill record
  std::uint32_t AwardRejectCount;      // awards it turned away (no skill, no data, at maximum)
  float TotalAwardedXp;                // experience it added, after the transform
  std::uint32_t LastAwardSkill;
  float LastAwardXp;                   // the experience as the last award received it
  float LastAppliedXp;                 // the experience the last applied award added
  std::uint32_t SkillIncreasesTotal;   // levels gained by all skills
  float HighestSkillLevel;             // the highest level any skill reached by an award
  std::uint32_t LastIncreaseSkill;
  float LastIncreaseLevel;
  float LastIncreaseThreshold;         // the threshold SkillThresholdFn gave for the next level
  float LastAwardPcXp;                 // the character experience the last award yielded
  std::uint32_t LastAwardLevels;       // the levels the last applied award gained
  std::uint32_t SkillsMastered;        // level gains that reached the skill maximum
  std::uint32_t LevelUpNotices;        // level gains that found the character ready to level up
  SkillStatistics SkillStats[SkillCount];  // [n - 6]
  std::uint32_t SkillIncreaseEvents;   // one per level gained
  std::uint32_t ClosingStepCount;      // runs of the award routine's closing step
  std::uint32_t LastClosingSkill;
  float LastClosingLevel;
  std::uint32_t LastClosingValues[2];  // the award's two 32-bit values, as the closing step got them
  std::uint32_t LastClosingLevels;     // levels gained, as the closing step got them
  SkillsObject* LastClosingSkills;
  std::uint32_t HudMessages;           // HUD messages shown
  const char* LastHudText;
  std::int32_t LastHudLevel;           // the level the last HUD message showed
  std::uint32_t LevelUpReady;          // 1 once the character's level progress reaches its threshold
  std::uint32_t CharacterLevelUps;     // runs of the older form's level-up routine
  std::int32_t LastNotifiedLevel;      // the level the level-up notification last showed
  float LastMenuHealth;                // the base Health the level-up notification showed
  std::uint32_t SneakTestRuns;         // runs of the Sneak test routine
  std::uint32_t SneakMasteryCount;     // runs of the Sneak test that went on past the test
  std::uint32_t LevelUpChoices;        // runs of the level-up gains routine
  std::uint32_t CarryWeightRaises;     // carry-weight steps the routine ran
  float TotalCarryWeightGained;
  std::uint32_t EnchantReads;          // runs of the two enchanting routines
  float LastEnchantLevel;              // the Enchanting level the last enchanting routine used
};

extern GameGlobals Game;

// The game's read-only constants (its .rdata).
struct GameConstants {
  float Zero;
  float One;
  float Hundred;
  char HudSkillIncreasedText[24];
};
extern const GameConstants Constants;

// Puts every object and global back to its start-of-game value; the vtable is set by the layout.
// The player: level 1, skills at level 15 (threshold 160), attributes 100, carry weight 300.
void ResetGameData();

}  // namespace modelgame
