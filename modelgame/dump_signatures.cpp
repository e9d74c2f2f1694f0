// Prints the model's code at each signature's site, with its masked runs, as lines of text that
// modelgame/make_signature_table.py turns into sites/signature_table.cpp.
#include <cstdio>

#include "modelgame/layout.h"

namespace {

constexpr const char* Names[modelgame::PatternCount] = {
    "AwardSkillXp", "RaiseSkillLevels", "XpForwarder", "FormulaClamp", "SkillMaxTest", "PerkAwardOlder",
    "PerkAwardNewer", "LevelUpGains", "EnchantMagnitude", "EnchantCharges", "ActorLevel", "StatGetter"};

// Bytes past the pattern, so that its last instruction can be decoded whole.
constexpr std::uint32_t Tail = 16;

void Print(std::size_t index, const modelgame::PatternExtent& extent) {
  std::printf("pattern %s %08X %u\n", Names[index], static_cast<unsigned>(extent.Site),
              static_cast<unsigned>(extent.Length));
  std::printf("bytes");
  const auto* code = reinterpret_cast<const unsigned char*>(static_cast<std::uintptr_t>(extent.Site));
  for (std::uint32_t i = 0; i < extent.Length + Tail; ++i) std::printf(" %02X", code[i]);
  std::printf("\n");
  for (const modelgame::MaskedRun& run : extent.Masked)
    std::printf("masked %u %u %s\n", static_cast<unsigned>(run.Offset), static_cast<unsigned>(run.Length),
                run.What.c_str());
}

}  // namespace

int main() {
  // The newer perk form with the newest version, the older with the one version that has it.
  const modelgame::ModelLayout newer = modelgame::LayOut(0x09200000);
  for (std::size_t i = 0; i < modelgame::PatternCount; ++i)
    if (i != modelgame::PerkAwardOlderPattern) Print(i, newer.Patterns[i]);
  const modelgame::ModelLayout older = modelgame::LayOut(0x051A0000);
  Print(modelgame::PerkAwardOlderPattern, older.Patterns[modelgame::PerkAwardOlderPattern]);
  return 0;
}
