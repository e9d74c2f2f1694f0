// Times the model game's stat getter before and after the formula-cap hook is installed: what the
// hook adds to a call for another actor (the rounding and one comparison) and for the player.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "hooks/game_interface.h"
#include "modelgame/game_data.h"
#include "modelgame/layout.h"
#include "patching/install_patches.h"
#include "settings/settings_vars.h"
#include "sites/game_sites.h"
#include "sites/site_selection.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t GameVersion = 0x09200000;
constexpr int Rounds = 7;
constexpr int CallsPerRound = 2'000'000;
constexpr std::uint32_t OneHandedId = 6;

// The best nanoseconds per call over the rounds; the sum keeps the calls from being dropped.
double NanosecondsPerCall(drav::game::StatOwnerRoutine getter, void* owner, float& sum) {
  double best = 1e300;
  for (int round = 0; round < Rounds; ++round) {
    const Clock::time_point start = Clock::now();
    for (int call = 0; call < CallsPerRound; ++call) sum += getter(owner, OneHandedId);
    const std::chrono::duration<double, std::nano> elapsed = Clock::now() - start;
    best = std::min(best, elapsed.count() / CallsPerRound);
  }
  return best;
}

}  // namespace

int main() {
  const modelgame::ModelLayout layout = modelgame::LayOut(GameVersion);
  drav::SetGameSites(layout.Sites);
  const auto getter = reinterpret_cast<drav::game::StatOwnerRoutine>(static_cast<std::uintptr_t>(layout.Sites.StatGetter));

  modelgame::StatOwner other{};
  other.Vtable = modelgame::Game.StatOwnerVtable;
  other.Base[OneHandedId] = 150.0f;
  modelgame::Game.Player.Stats.Base[OneHandedId] = 150.0f;

  float sum = 0.0f;
  const double gameOnly = NanosecondsPerCall(getter, &other, sum);

  drav::bUseSkillFormulaCaps = 1;
  drav::FormulaCapArray[drav::SkillIndex(OneHandedId)] = 100.0f;
  if (!drav::InstallPatches(GameVersion)) {
    std::printf("installing the formula caps failed\n");
    return 1;
  }
  const double hookedOther = NanosecondsPerCall(getter, &other, sum);
  const double hookedPlayer = NanosecondsPerCall(getter, &modelgame::Game.Player.Stats, sum);

  std::printf("stat getter, %d calls per round, best of %d rounds (checksum %g)\n", CallsPerRound, Rounds,
              static_cast<double>(sum));
  std::printf("  game's getter, another actor:   %6.2f ns/call\n", gameOnly);
  std::printf("  hooked getter, another actor:   %6.2f ns/call  (+%.2f ns)\n", hookedOther, hookedOther - gameOnly);
  std::printf("  hooked getter, player (capped): %6.2f ns/call  (+%.2f ns)\n", hookedPlayer, hookedPlayer - gameOnly);
  return 0;
}
