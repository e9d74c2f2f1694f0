// Fixture of the feature-section tests: settings variables at their load-time values, then one full read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "settings/read_settings.h"
#include "settings/settings_vars.h"
#include "tests/settings/fake_settings_host.h"

namespace drav::testing {

inline constexpr char16_t ErrorTitle[] = u"Error: Skyrim Wendrell Halvorn";
inline constexpr std::uint32_t ErrorIcon = 0x10;

// Every variable that a feature section writes, back to zero, 0.0 or empty.
inline void ResetFeatureVariables() {
  SkillCapArray = {};
  FormulaCapArray = {};
  GainMultSettings = {};
  PcLevelMultSettings = {};
  PerkTable = {};
  for (TEnergyTable* table : {&HealthTable, &MagickaTable, &StaminaTable, &CarryWeightHealthTable,
                              &CarryWeightMagickaTable, &CarryWeightStaminaTable})
    table->clear();
  iMaxEnchantingLevelForMagnitude = 0;
  iMaxEnchantingLevelForCharges = 0;
}

class FeatureRead : public ::testing::Test {
 protected:
  void SetUp() override { ResetFeatureVariables(); }

  // A full read of text; it must succeed.
  void Read(std::string_view text) {
    host.Messages.clear();
    host.SetText(text);
    ASSERT_TRUE(ReadSettings(false, host, u""));
  }

  std::vector<std::u16string> Texts() const { return host.Texts(); }

  // Every recorded message is a section reader's error box.
  void ExpectErrorBoxes() const {
    for (const RecordedMessage& m : host.Messages) {
      EXPECT_EQ(m.Title, ErrorTitle) << Utf8(m.Text);
      EXPECT_EQ(m.Icon, ErrorIcon) << Utf8(m.Text);
    }
  }

  FakeSettingsHost host;
};

}  // namespace drav::testing
