// The installation laid out on the model game: switches, the values read out of the game's code,
// the seventeen writes as the model expects them, and a comparison of the whole code area.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "hooks/entry_points.h"
#include "modelgame/code_area.h"
#include "modelgame/game_data.h"
#include "modelgame/layout.h"
#include "patching/game_values.h"
#include "patching/patch_constants.h"
#include "settings/settings_vars.h"
#include "sites/game_sites.h"
#include "sites/site_selection.h"

namespace patchingtest {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t Addr(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }
inline std::uint8_t* Ptr(std::uint32_t address) { return reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(address)); }

inline void PutWord(Bytes& bytes, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
}

// The twelve switches as bits.
enum Switch : std::uint32_t {
  SkillCaps = 1u << 0,
  FormulaCaps = 1u << 1,
  GainMults = 1u << 2,
  PcLevelMults = 1u << 3,
  Perks = 1u << 4,
  Health = 1u << 5,
  Magicka = 1u << 6,
  Stamina = 1u << 7,
  CarryHealth = 1u << 8,
  CarryMagicka = 1u << 9,
  CarryStamina = 1u << 10,
  Enchanter = 1u << 11,
  AllSwitches = (1u << 12) - 1,
};

inline void SetSwitches(std::uint32_t on) {
  const std::pair<std::uint8_t*, Switch> flags[] = {
      {&drav::bUseSkillCaps, SkillCaps},
      {&drav::bUseSkillFormulaCaps, FormulaCaps},
      {&drav::bUseSkillExpGainMults, GainMults},
      {&drav::bUsePCLevelSkillExpMults, PcLevelMults},
      {&drav::bUsePerksAtLevelUp, Perks},
      {&drav::bUseHealthAtLevelUp, Health},
      {&drav::bUseMagickaAtLevelUp, Magicka},
      {&drav::bUseStaminaAtLevelUp, Stamina},
      {&drav::bUseCarryWeightAtHealthLevelUp, CarryHealth},
      {&drav::bUseCarryWeightAtMagickaLevelUp, CarryMagicka},
      {&drav::bUseCarryWeightAtStaminaLevelUp, CarryStamina},
      {&drav::bUseEnchanterCaps, Enchanter},
  };
  for (const auto& [flag, bit] : flags) *flag = (on & bit) ? 1 : 0;
}

// The values read out of the game's code, by index.
enum GameValue : std::size_t {
  SkillParamsValue, SkillThresholdValue, PcXpValue, PlayerPtrValue, SkillsPtrValue,
  PerkCountValue, GainSettingValue, CarryGainValue, GetterResumeValue, GetterOperandValue,
  GameValueCount
};
using GameValues = std::array<std::uint32_t, GameValueCount>;

inline constexpr const char* GameValueNames[GameValueCount] = {
    "SkillParamsFn", "SkillThresholdFn", "PcXpFn", "PlayerPtrCell", "SkillsPtrOffset",
    "PerkCountOffset", "GainSettingAddr", "CarryGainSettingAddr", "GetterResume", "GetterOperandAddr"};

inline std::array<std::uint32_t*, GameValueCount> GameValueVars() {
  return {&drav::SkillParamsFn, &drav::SkillThresholdFn, &drav::PcXpFn, &drav::PlayerPtrCell,
          &drav::SkillsPtrOffset, &drav::PerkCountOffset, &drav::GainSettingAddr,
          &drav::CarryGainSettingAddr, &drav::GetterResume, &drav::GetterOperandAddr};
}

inline GameValues CurrentGameValues() {
  GameValues values{};
  const auto vars = GameValueVars();
  for (std::size_t i = 0; i < GameValueCount; ++i) values[i] = *vars[i];
  return values;
}

inline void ClearGameValues() {
  for (std::uint32_t* var : GameValueVars()) *var = 0;
}

// What each value must hold for a layout: the model's routines, cells and field offsets.
inline GameValues ModelValues(const modelgame::ModelLayout& layout) {
  using modelgame::Game;
  GameValues values{};
  values[SkillParamsValue] = layout.SkillParamsFn;
  values[SkillThresholdValue] = layout.SkillThresholdFn;
  values[PcXpValue] = layout.PcXpFn;
  values[PlayerPtrValue] = Addr(&Game.PlayerPtr);
  values[SkillsPtrValue] = modelgame::SkillsPtrOffset;
  values[PerkCountValue] = modelgame::PerkCountOffset;
  values[GainSettingValue] = Addr(&Game.AttributeGain);
  values[CarryGainValue] = Addr(&Game.CarryWeightGain);
  values[GetterResumeValue] = layout.Sites.StatGetter + 5;
  values[GetterOperandValue] = Addr(&Game.FormulaBonusTable);
  return values;
}

inline void ExpectGameValues(const GameValues& expected, const GameValues& actual) {
  for (std::size_t i = 0; i < GameValueCount; ++i)
    EXPECT_EQ(actual[i], expected[i]) << GameValueNames[i] << std::hex << ": 0x" << actual[i] << ", expected 0x" << expected[i];
}

// One write of the installation as the model expects it, with the game's bytes it replaces.
struct PlannedWrite {
  int Number;
  std::uint32_t Place;
  Bytes Written;
  std::uint32_t GameBytesAt;  // where the game's instruction that the write covers begins
  Bytes GameBytes;            // its first bytes, as the model lays them out
};

inline Bytes Branch(std::uint8_t opcode, std::uint32_t place, void (*entry)(), int nops) {
  Bytes bytes{opcode};
  PutWord(bytes, Addr(reinterpret_cast<const void*>(entry)) - place - 5);
  bytes.insert(bytes.end(), nops, 0x90);
  return bytes;
}
inline Bytes Call(std::uint32_t place, void (*entry)(), int nops) { return Branch(0xE8, place, entry, nops); }
inline Bytes Jump(std::uint32_t place, void (*entry)(), int nops) { return Branch(0xE9, place, entry, nops); }

// The seventeen writes for a layout (11 and 12 both listed; the layout's perk form has one of them).
inline std::vector<PlannedWrite> PlannedWrites(const modelgame::ModelLayout& layout) {
  const drav::SiteAddresses& s = layout.Sites;
  const std::uint32_t threshold = layout.SkillThresholdFn;
  Bytes limit;
  PutWord(limit, Addr(&drav::FormulaLimitValue));
  const Bytes fld{0xD9, 0x05};  // FLD DWORD [imm32]
  const Bytes callRel{0xE8};    // CALL rel32
  const Bytes loadEax{0xA1};    // MOV EAX,[imm32]
  std::vector<PlannedWrite> writes = {
      {1, s.AwardSkillXp + 0x3B, Call(s.AwardSkillXp + 0x3B, CurrentSkillCapHook, 1), s.AwardSkillXp + 0x3B, fld},
      {2, s.AwardSkillXp + 0x13D, Call(s.AwardSkillXp + 0x13D, CurrentSkillCapHook, 1), s.AwardSkillXp + 0x13D, fld},
      {3, s.AwardSkillXp + 0x259, Call(s.AwardSkillXp + 0x259, CurrentSkillCapHook, 1), s.AwardSkillXp + 0x259, fld},
      {4, threshold + 0x07, Call(threshold + 0x07, CurrentSkillCapHook, 1), threshold + 0x07, fld},
      {5, s.XpForwarder + 0x30, Call(s.XpForwarder + 0x30, AwardSkillXpHook, 0), s.XpForwarder + 0x30, callRel},
      // The routine's first instruction, MOV EAX,[ESP+8] (8B 44 24 08), and PUSH EBX (53).
      {6, s.RaiseSkillLevels, Jump(s.RaiseSkillLevels, RaiseSkillLevelsHook, 0), s.RaiseSkillLevels, {0x8B, 0x44, 0x24, 0x08, 0x53}},
      {7, s.AwardSkillXp + 0x226, Call(s.AwardSkillXp + 0x226, CharacterXpHook, 0), s.AwardSkillXp + 0x226, callRel},
      {8, s.StatGetter, Jump(s.StatGetter, FormulaCapGetterHook, 0), s.StatGetter, loadEax},
      {9, s.FormulaClamp + 0x29, limit, s.FormulaClamp + 0x27, fld},
      // FNSTSW AX (DF E0), TEST AH,0x44 (F6 C4 44), JP rel8 (7A).
      {10, s.SkillMaxTest + 0x40, Bytes(drav::SkillMaxTestBytes, drav::SkillMaxTestBytes + 6), s.SkillMaxTest + 0x40,
       {0xDF, 0xE0, 0xF6, 0xC4, 0x44, 0x7A}},
      {11, s.PerkAward + 0x19, Call(s.PerkAward + 0x19, PerkAwardStubNew, 1), s.PerkAward + 0x19, {0x88, 0x81}},
      {12, s.PerkAward + 0x6A, Call(s.PerkAward + 0x6A, PerkAwardStubOld, 1), s.PerkAward + 0x6A, {0xFE, 0x80}},
      {13, s.LevelUpGains + 0x32, Call(s.LevelUpGains + 0x32, AttributeGainStub, 1), s.LevelUpGains + 0x32, {0xDB, 0x05}},
      {14, s.LevelUpGains + 0x71, {drav::CarryBranchByte}, s.LevelUpGains + 0x70, {0x75}},  // JNE rel8
      {15, s.LevelUpGains + 0x78, Call(s.LevelUpGains + 0x78, CarryWeightGainStub, 0), s.LevelUpGains + 0x78, loadEax},
      // PUSH EBX; PUSH 0x17; CALL EAX
      {16, s.EnchantMagnitude + 0x0F, Call(s.EnchantMagnitude + 0x0F, EnchantMagnitudeStub, 0), s.EnchantMagnitude + 0x0F,
       {0x53, 0x6A, 0x17, 0xFF, 0xD0}},
      // ADD ECX,0x60; PUSH 0x17; CALL EAX
      {17, s.EnchantCharges + 0x0C, Call(s.EnchantCharges + 0x0C, EnchantChargesStub, 2), s.EnchantCharges + 0x0C,
       {0x83, 0xC1, 0x60, 0x6A, 0x17, 0xFF, 0xD0}},
  };
  return writes;
}

inline const PlannedWrite& FindWrite(const std::vector<PlannedWrite>& writes, int number) {
  for (const PlannedWrite& write : writes)
    if (write.Number == number) return write;
  throw std::logic_error("no such write");
}

// The write the layout's perk form takes.
inline int PerkWrite(const modelgame::ModelLayout& layout) { return layout.Perk == modelgame::PerkForm::Newer ? 11 : 12; }

// A snapshot of the whole code area.
inline Bytes CodeArea() {
  return Bytes(Ptr(modelgame::CodeAreaBegin()), Ptr(modelgame::CodeAreaEnd()));
}

inline void Apply(Bytes& area, const PlannedWrite& write) {
  std::memcpy(area.data() + (write.Place - modelgame::CodeAreaBegin()), write.Written.data(), write.Written.size());
}

// The code area must equal `expected`; lists the first stretches that differ.
inline void ExpectCodeArea(const Bytes& expected) {
  const std::uint8_t* area = Ptr(modelgame::CodeAreaBegin());
  if (std::memcmp(area, expected.data(), expected.size()) == 0) return;
  std::string report;
  int stretches = 0;
  for (std::size_t i = 0; i < expected.size() && stretches < 8; ++i) {
    if (area[i] == expected[i]) continue;
    std::size_t end = i;
    while (end < expected.size() && area[end] != expected[end]) ++end;
    char line[64];
    std::snprintf(line, sizeof line, " 0x%08X+%u", static_cast<unsigned>(modelgame::CodeAreaBegin() + i),
                  static_cast<unsigned>(end - i));
    report += line;
    ++stretches;
    i = end;
  }
  ADD_FAILURE() << "the code area differs at" << report;
}

// The layouts the installation runs on: every table version and the scan layout in both perk
// forms, the newer one also with the highest version (an unsigned comparison takes it as newer).
struct LayoutCase {
  const char* Name;
  std::uint32_t GameVersion;
  bool Scan;
  modelgame::PerkForm Perk;
};

inline std::vector<LayoutCase> AllLayouts() {
  std::vector<LayoutCase> cases;
  for (const auto& entry : drav::SiteTable)
    cases.push_back({"table version", entry.GameVersion, false,
                     entry.GameVersion <= drav::PerkVariantLimit ? modelgame::PerkForm::Older : modelgame::PerkForm::Newer});
  cases.push_back({"scan, newer form", 0x09210000, true, modelgame::PerkForm::Newer});
  cases.push_back({"scan, newer form, 0xFFFFFFFF", 0xFFFFFFFF, true, modelgame::PerkForm::Newer});
  cases.push_back({"scan, just above the limit", drav::PerkVariantLimit + 1, true, modelgame::PerkForm::Newer});
  cases.push_back({"scan, older form", 0x05190000, true, modelgame::PerkForm::Older});
  return cases;
}

// Lays the model out for the case, points the sites at it, clears the values and switches.
inline modelgame::ModelLayout LayOutCase(const LayoutCase& c) {
  SetSwitches(0);
  ClearGameValues();
  modelgame::ModelLayout layout = c.Scan ? modelgame::LayOutAt(modelgame::ScanLayoutSites(), c.Perk)
                                         : modelgame::LayOut(c.GameVersion);
  drav::SetGameSites(layout.Sites);
  return layout;
}

inline std::string Describe(const LayoutCase& c) {
  char text[96];
  std::snprintf(text, sizeof text, "%s 0x%08X", c.Name, static_cast<unsigned>(c.GameVersion));
  return text;
}

}  // namespace patchingtest
