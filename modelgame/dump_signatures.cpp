// Prints the model's code at each signature's site, with its masked runs, as lines of text that
// modelgame/make_signature_table.py turns into sites/signature_table.cpp. With --routines it
// prints the entry and the code of every routine instead, by the name of its writer.
#include <cstdio>
#include <cstring>

#include "modelgame/game_records.h"
#include "modelgame/layout.h"

namespace {

// Indexed by pattern number, so the order here must follow that of the layout's Patterns; a
// swapped pair would label the code wrongly without any error.
constexpr const char* Names[modelgame::PatternCount] = {
    "AwardSkillXp", "RaiseSkillLevels", "XpForwarder", "FormulaClamp", "SkillMaxTest", "PerkAwardOlder",
    "PerkAwardNewer", "LevelUpGains", "EnchantMagnitude", "EnchantCharges", "ActorLevel", "StatGetter"};

// Bytes past the pattern, so that its last instruction can be decoded whole.
constexpr std::uint32_t Tail = 16;

// Writes one "pattern" line, one "bytes" line and a "masked" line per run. The bytes come from
// live memory at the site, not from the extent, so the layout that produced the extent must still
// be the one in place.
void Print(std::size_t index, const modelgame::PatternExtent& extent) {
  std::printf("pattern %s %08X %u\n", Names[index], static_cast<unsigned>(extent.Site),
              static_cast<unsigned>(extent.Length));
  std::printf("bytes");
  const auto* code = reinterpret_cast<const unsigned char*>(static_cast<std::uintptr_t>(extent.Site));
  // The printed length excludes the tail: a pattern of 32 bytes is announced as 32 but followed by
  // 48 bytes, and the reader has to tell them apart.
  for (std::uint32_t i = 0; i < extent.Length + Tail; ++i) std::printf(" %02X", code[i]);
  std::printf("\n");
  // Offsets count from the site, so they index the bytes line directly; the description comes last
  // because it contains spaces.
  for (const modelgame::MaskedRun& run : extent.Masked)
    std::printf("masked %u %u %s\n", static_cast<unsigned>(run.Offset), static_cast<unsigned>(run.Length),
                run.What.c_str());
}

void PrintRoutine(const char* writer, std::uint32_t entry) {
  std::printf("routine %s %08X\nbytes", writer, static_cast<unsigned>(entry));
  const auto* code = reinterpret_cast<const unsigned char*>(static_cast<std::uintptr_t>(entry));
  // A routine's length isn't known here, so a fixed 0x400 bytes are printed; after a short routine
  // they run on into whatever lies behind it.
  for (std::uint32_t i = 0; i < 0x400; ++i) std::printf(" %02X", code[i]);
  std::printf("\n");
}

void PrintRoutines(const modelgame::ModelLayout& m) {
  const drav::SiteAddresses& s = m.Sites;
  // The older layout adds just its perk routine and the notify routine; the others are taken from
  // the newer layout, so the two calls in main give each writer's name once.
  if (m.Perk == modelgame::PerkForm::Older) {
    PrintRoutine("WritePerkAwardOlder", m.PerkAwardRoutine);
    PrintRoutine("WriteLevelUpNotifyFn", m.LevelUpNotifyFn);
    return;
  }
  PrintRoutine("WritePerkAwardNewer", m.PerkAwardRoutine);
  PrintRoutine("WriteAwardSkillXp", s.AwardSkillXp);
  PrintRoutine("WriteXpForwarder", s.XpForwarder);
  PrintRoutine("WriteRaiseSkillLevels", s.RaiseSkillLevels);
  PrintRoutine("WriteFormulaClamp", s.FormulaClamp);
  PrintRoutine("WriteSneakTest", m.SneakTestRoutine);
  PrintRoutine("WriteLevelUpGains", s.LevelUpGains);
  PrintRoutine("WriteEnchantMagnitude", m.EnchantMagnitudeRoutine);
  PrintRoutine("WriteEnchantCharges", m.EnchantChargesRoutine);
  PrintRoutine("WriteActorLevelFn", s.ActorLevel);
  PrintRoutine("WriteStatGetter", s.StatGetter);
  PrintRoutine("WriteSkillParamsFn", m.SkillParamsFn);
  PrintRoutine("WriteSkillThresholdFn", m.SkillThresholdFn);
  PrintRoutine("WritePcXpFn", m.PcXpFn);
  PrintRoutine("WriteSkillIncreaseEventFn", m.SkillIncreaseEventFn);
  PrintRoutine("WriteHudMessageFn", m.HudMessageFn);
  PrintRoutine("WriteClosingStepFn", m.ClosingStepFn);
  PrintRoutine("WriteEnchantMagnitudeFactorFn", m.EnchantMagnitudeFactorFn);
  PrintRoutine("WriteEnchantChargesFn", m.EnchantChargesFn);
  // The stat owner's operations have no fields of their own in the layout; they are picked from
  // its operation table by index.
  PrintRoutine("WriteSetBaseValueOp", m.StatOwnerOps[modelgame::SetBaseValueOp]);
  PrintRoutine("WriteCurrentValueOp", m.StatOwnerOps[modelgame::CurrentValueOp]);
  PrintRoutine("WriteModBaseValueOp", m.StatOwnerOps[modelgame::ModBaseValueOp]);
  PrintRoutine("WriteBaseValueOp", m.StatOwnerOps[modelgame::BaseValueOp]);
}

}  // namespace

// Any argument other than --routines is ignored and gives the signature dump.
int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--routines") == 0) {
    // The temporary layout is printed before the next one is laid out, which matters because both
    // share the one reserved code area.
    PrintRoutines(modelgame::LayOut(0x09200000));
    PrintRoutines(modelgame::LayOut(0x051A0000));
    return 0;
  }
  // The newer perk form with the newest version, the older with the one version that has it.
  const modelgame::ModelLayout newer = modelgame::LayOut(0x09200000);
  // Has to finish before the second LayOut below, since Print reads the code from that shared
  // area. The older perk pattern is skipped here and printed last, so the output isn't in index
  // order.
  for (std::size_t i = 0; i < modelgame::PatternCount; ++i)
    if (i != modelgame::PerkAwardOlderPattern) Print(i, newer.Patterns[i]);
  const modelgame::ModelLayout older = modelgame::LayOut(0x051A0000);
  Print(modelgame::PerkAwardOlderPattern, older.Patterns[modelgame::PerkAwardOlderPattern]);
  return 0;
}
