// Fuzz target: the input is a settings file's bytes; a QuickRead and a full read run over it through a
// recording host, and what the reader promises is checked.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/messages.h"
#include "settings/read_settings.h"
#include "settings/settings_vars.h"
#include "tests/settings/fake_settings_host.h"

namespace {

using drav::testing::FakeSettingsHost;
using drav::testing::RecordedMessage;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool IsBoolean(std::uint8_t value) { return value <= 1; }
bool InKeyRange(std::int32_t value) { return value >= 0 && value <= 10000; }
bool InKeyRange(float value) { return value >= 0.0f && value <= 10000.0f; }

// Every box is one of the reader's: a known title with its icon.
void CheckMessages(const FakeSettingsHost& host) {
  for (const RecordedMessage& m : host.Messages) {
    const std::u16string_view title = m.Title;
    if (title == drav::TitlePluginWarning) {
      Check(m.Icon == drav::MB_ICONWARNING_FLAG);
    } else {
      Check(title == drav::TitlePluginError || title == drav::TitleNotEnabled);
      Check(m.Icon == drav::MB_ICONERROR_FLAG);
    }
  }
}

void CheckVariables() {
  using namespace drav;
  Check(InKeyRange(iIniFileVersion));
  for (std::uint8_t flag : {bEnabled, bAutoUpdate, bUseSkillFormulaCaps, bUseSkillCaps, bUseSkillExpGainMults,
                            bUsePCLevelSkillExpMults, bUsePerksAtLevelUp, bUseHealthAtLevelUp, bUseMagickaAtLevelUp,
                            bUseStaminaAtLevelUp, bUseCarryWeightAtHealthLevelUp, bUseCarryWeightAtMagickaLevelUp,
                            bUseCarryWeightAtStaminaLevelUp, bUseEnchanterCaps})
    Check(IsBoolean(flag));
  Check(InKeyRange(iMaxEnchantingLevelForMagnitude));
  Check(InKeyRange(iMaxEnchantingLevelForCharges));
  for (const TSkillFloats* caps : {&SkillCapArray, &FormulaCapArray})
    for (float cap : *caps) Check(InKeyRange(cap));
  for (const TSkillTableEx* settings : {&GainMultSettings, &PcLevelMultSettings}) {
    Check(IsBoolean(settings->UsePCLevel));
    for (float mult : settings->BaseMults) Check(InKeyRange(mult));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FakeSettingsHost host;
  host.File.emplace(data, data + size);

  // As the host runs it for an unlisted game version: accepted exactly when bAutoUpdate is on.
  const bool accepted = drav::ReadSettings(true, host, u"C:\\Skyrim\\Data\\SKSE\\Plugins\\");
  Check(accepted == (drav::bAutoUpdate == 1));
  Check(accepted || !host.Messages.empty());  // a refusal is always shown
  CheckMessages(host);

  // A file that loads never makes the full read fail.
  host.Messages.clear();
  Check(drav::ReadSettings(false, host, u"C:\\Skyrim\\Data\\SKSE\\Plugins\\"));
  CheckMessages(host);
  CheckVariables();
  return 0;
}
