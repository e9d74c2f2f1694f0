// The level-up stubs stand in for single instructions in the middle of game routines, where the
// game may hold values in XMM registers: the handlers' SSE arithmetic must not reach them.
#include <gtest/gtest.h>

#include "hooks/entry_points.h"
#include "modelgame/game_data.h"
#include "modelgame/game_records.h"
#include "settings/settings_vars.h"
#include "tests/hooks/patched_model.h"

namespace {

using modelgame::Game;

modelgame::XmmRegisters MarkedXmm() {
  modelgame::XmmRegisters xmm{};
  for (std::uint32_t i = 0; i < 8; ++i)
    for (std::uint32_t j = 0; j < 4; ++j) xmm[i][j] = 0x3F800000u + (i << 8) + j;  // floats near 1.0
  return xmm;
}

struct StubCase {
  const char* name;
  void (*stub)();
  std::uint32_t version;
};

TEST(LevelUpStubs, KeepXmmRegisters) {
  const StubCase cases[] = {
      {"PerkAwardStubNew", PerkAwardStubNew, hookstest::NewerFormVersion},
      {"PerkAwardStubOld", PerkAwardStubOld, hookstest::OlderFormVersion},
      {"AttributeGainStub", AttributeGainStub, hookstest::NewerFormVersion},
      {"CarryWeightGainStub", CarryWeightGainStub, hookstest::NewerFormVersion},
  };
  for (const StubCase& c : cases) {
    SCOPED_TRACE(c.name);
    hookstest::LayOutGame(c.version);
    drav::bUsePerksAtLevelUp = 1;
    drav::bUseHealthAtLevelUp = 1;
    drav::bUseCarryWeightAtHealthLevelUp = 1;
    drav::HealthTable = {{2, 7}};
    drav::CarryWeightHealthTable = {{2, 0x40A00000}};  // 5.0
    drav::PerkTable[5 - drav::PerkFirstLevel] = 1.5f;  // float arithmetic in the perk handler
    hookstest::Install(c.version);
    Game.Player.Level = 5;
    Game.Player.PerkCount = 2;
    modelgame::LevelUpChoice choice{};
    choice.StatId = 24;

    modelgame::ProbeCall call;
    call.Target = drav::EntryAddress(c.stub);
    call.In = hookstest::MarkedRegisters();
    call.In.Eax = hookstest::AddressOf(&Game.Player);  // older perk form: the player in EAX
    call.In.Ecx = hookstest::AddressOf(&Game.Player);  // newer perk form: the player in ECX
    call.In.Edx = 1;
    call.In.Edi = hookstest::AddressOf(&choice);       // level-up gains: the choice in EDI
    call.Xmm = MarkedXmm();
    const modelgame::ProbeResult result = modelgame::RunProbe(call);
    EXPECT_EQ(result.Xmm, call.Xmm);
  }
}

}  // namespace
