// The model game laid out for one version, the plugin's sites pointed at it, its level-up and
// caps settings cleared, and the patches of chosen switches installed; register-probe checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "modelgame/game_data.h"
#include "modelgame/layout.h"
#include "modelgame/register_probe.h"
#include "patching/install_patches.h"
#include "settings/settings_vars.h"
#include "sites/game_sites.h"
#include "sites/site_selection.h"
#include "tests/support/plugin_host.h"
#include "tests/support/temp_dir.h"

namespace hookstest {

inline constexpr std::uint32_t NewerFormVersion = 0x09200000;  // game 1.9.32: the newer perk award
inline constexpr std::uint32_t OlderFormVersion = 0x051A0000;  // game 1.5.26: the older perk award

// Every switch off; the tables, arrays and caps these hooks read emptied or zeroed.
inline void ClearSettings() {
  for (std::uint8_t* flag :
       {&drav::bUseSkillFormulaCaps, &drav::bUseSkillCaps, &drav::bUseSkillExpGainMults,
        &drav::bUsePCLevelSkillExpMults, &drav::bUsePerksAtLevelUp, &drav::bUseHealthAtLevelUp,
        &drav::bUseMagickaAtLevelUp, &drav::bUseStaminaAtLevelUp, &drav::bUseCarryWeightAtHealthLevelUp,
        &drav::bUseCarryWeightAtMagickaLevelUp, &drav::bUseCarryWeightAtStaminaLevelUp,
        &drav::bUseEnchanterCaps})
    *flag = 0;
  drav::iMaxEnchantingLevelForMagnitude = 0;
  drav::iMaxEnchantingLevelForCharges = 0;
  drav::FormulaCapArray = {};
  drav::PerkTable = {};
  for (drav::TEnergyTable* table : {&drav::HealthTable, &drav::MagickaTable, &drav::StaminaTable,
                                    &drav::CarryWeightHealthTable, &drav::CarryWeightMagickaTable,
                                    &drav::CarryWeightStaminaTable})
    table->clear();
}

// A fresh model of `version` with the plugin's sites at it and every switch off. Set switches
// and call Install().
inline modelgame::ModelLayout LayOutGame(std::uint32_t version) {
  ClearSettings();
  modelgame::ModelLayout layout = modelgame::LayOut(version);
  drav::SetGameSites(layout.Sites);
  return layout;
}

// Installs the patches of the switches that are on, as Load does.
inline void Install(std::uint32_t version) { ASSERT_TRUE(drav::InstallPatches(version)); }

inline std::uint32_t AddressOf(const void* object) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(object));
}

// Register values no code of the game or the plugin would make up by itself.
inline modelgame::ProbeRegisters MarkedRegisters() {
  modelgame::ProbeRegisters in;
  in.Eax = 0xA1A1A1A1;
  in.Ecx = 0xC2C2C2C2;
  in.Edx = 0xD3D3D3D3;
  in.Ebx = 0xB4B4B4B4;
  in.Ebp = 0xE5E5E5E5;
  in.Esi = 0x56565656;
  in.Edi = 0x07070707;
  return in;
}

inline void ExpectRegisters(const modelgame::ProbeRegisters& expected, const modelgame::ProbeRegisters& actual) {
  EXPECT_EQ(expected.Eax, actual.Eax) << "EAX";
  EXPECT_EQ(expected.Ecx, actual.Ecx) << "ECX";
  EXPECT_EQ(expected.Edx, actual.Edx) << "EDX";
  EXPECT_EQ(expected.Ebx, actual.Ebx) << "EBX";
  EXPECT_EQ(expected.Ebp, actual.Ebp) << "EBP";
  EXPECT_EQ(expected.Esi, actual.Esi) << "ESI";
  EXPECT_EQ(expected.Edi, actual.Edi) << "EDI";
}

// EBX, ESI, EDI and EBP as the game's convention keeps them.
inline void ExpectCalleeSaved(const modelgame::ProbeRegisters& expected, const modelgame::ProbeRegisters& actual) {
  EXPECT_EQ(expected.Ebx, actual.Ebx) << "EBX";
  EXPECT_EQ(expected.Ebp, actual.Ebp) << "EBP";
  EXPECT_EQ(expected.Esi, actual.Esi) << "ESI";
  EXPECT_EQ(expected.Edi, actual.Edi) << "EDI";
}

// The real DLL, loaded afresh, over a model of `version`; its settings file, `[General]` with
// iIniFileVersion 3 and bEnabled on followed by `settings`, lies in a temporary directory that
// the DLL takes for its own.
class PluginGame {
 public:
  PluginGame(std::uint32_t version, std::string_view settings)
      : layout(modelgame::LayOut(version)), record_(testhost::MakeRecord(version)) {
    dir_.Write(L"SKSE_Drav_Halvorn.ini", "[General]\niIniFileVersion=3\nbEnabled=1\n" + std::string(settings));
    host.ReportModulePath(dir_.Path() + L"SKSE_Drav_Halvorn.dll");
  }

  // Query and Load as the host calls them; both succeed without a message.
  void Start() {
    ASSERT_TRUE(host.Query(record_));
    ASSERT_TRUE(host.Load(record_));
    EXPECT_TRUE(host.Messages().empty());
  }

  const modelgame::ModelLayout layout;

 private:
  testhost::TempDir dir_;
  drav::HostRecord record_;

 public:
  testhost::PluginHost host;  // unloads the DLL before the directory goes
};

}  // namespace hookstest
