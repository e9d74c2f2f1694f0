// The game's level-up routines: the perk-point award in its two forms and the attribute gains.
#include "modelgame/game_data.h"
#include "modelgame/routines.h"

namespace modelgame {

using namespace Xbyak::util;
using Xbyak::Label;

namespace {

constexpr std::uint32_t PerkAwardOlderLength = 120;
constexpr std::uint32_t PerkAwardNewerLength = 27;
constexpr std::uint32_t LevelUpGainsLength = 144;

}  // namespace

// The older form, at its site: cdecl () -> EAX the new level. Levels the player up: the level
// progress gives up one threshold, the level rises by one, the next threshold is
// LevelUpBase + LevelUpMult * level, the notification runs, and the INC at +0x6A adds one perk point.
Span WritePerkAwardOlder(ModelLayout& layout) {
  const std::uint32_t site = layout.Sites.PerkAward;
  CodeWriter c(site, site);
  Label exit;
  // [ebp-8] the new level as an integer, [ebp-4] the base Health the notification shows
  c.push(ebp);
  c.mov(ebp, esp);
  c.sub(esp, 8);
  c.push(ebx);
  c.push(esi);
  c.push(edi);
  c.mov(esi, dword[At(Game.PlayerPtr)]);
  c.AbsLast("the player-object cell");
  c.test(esi, esi);
  c.jz(exit, c.T_NEAR);
  c.Rel32("the return");
  c.mov(eax, dword[esi + SkillsPtrOffset]);
  c.MaskLast(4, "the skills-pointer field offset");
  c.mov(edi, dword[eax]);  // the data block
  c.fld(dword[edi]);
  c.fsub(dword[edi + 4]);
  c.MaskLast(1, "the LevelThreshold field offset");
  c.fstp(dword[edi]);  // LevelProgress -= LevelThreshold
  c.inc(word[esi + ActorLevelOffset]);
  c.MaskLast(4, "the level field offset");
  c.movzx(eax, word[esi + ActorLevelOffset]);
  c.MaskLast(4, "the level field offset");
  c.mov(dword[ebp - 8], eax);
  c.fild(dword[ebp - 8]);
  c.fmul(dword[At(Game.LevelUpMult)]);
  c.AbsLast("the level-up threshold factor");
  c.fadd(dword[At(Game.LevelUpBase)]);
  c.AbsLast("the level-up threshold base");
  c.fstp(dword[edi + 4]);  // LevelThreshold
  // The notification shows the base Health: StatOwner operation 3.
  c.mov(eax, dword[esi + StatOwnerOffset]);
  c.MaskLast(1, "the StatOwner field offset");
  c.lea(ecx, dword[esi + StatOwnerOffset]);
  c.MaskLast(1, "the StatOwner field offset");
  c.push(HealthId);
  c.call(dword[eax + 4 * BaseValueOp]);
  c.MaskLast(1, "the virtual-table offset");
  c.fstp(dword[ebp - 4]);
  c.push(dword[ebp - 4]);
  c.push(dword[ebp - 8]);
  c.CallRel(layout.LevelUpNotifyFn, "the level-up notification");
  c.add(esp, 8);
  c.ExpectOffset(0x65);
  c.mov(eax, dword[At(Game.PlayerPtr)]);  // A1 imm32: the player object
  c.AbsLast("the player-object cell");
  c.ExpectOffset(0x6A);
  c.inc(byte[eax + PerkCountOffset]);  // FE 80 disp32: one perk point
  c.MaskLast(4, "the perk-count field offset");
  c.mov(eax, dword[ebp - 8]);
  c.L(exit);
  c.pop(edi);
  c.pop(esi);
  c.pop(ebx);
  c.leave();
  c.ret();
  c.EndPattern(PerkAwardOlderLength);
  layout.Patterns[PerkAwardOlderPattern] = c.Pattern();
  return {c.Address(), c.End()};
}

// cdecl (int level, float health): the older form's level-up notification, recorded.
Span WriteLevelUpNotifyFn(const ModelLayout& layout) {
  CodeWriter c(layout.LevelUpNotifyFn, layout.LevelUpNotifyFn);
  c.inc(dword[At(Game.CharacterLevelUps)]);
  c.mov(eax, dword[esp + 4]);
  c.mov(dword[At(Game.LastNotifiedLevel)], eax);
  c.mov(eax, dword[esp + 8]);
  c.mov(dword[At(Game.LastMenuHealth)], eax);
  c.ret();
  return {c.Address(), c.End()};
}

// The newer form, inside cdecl (int points) -> EAX the perk count: the player in ECX, the points
// in EDX; the count plus the points, as a signed sum, is stored unless it is negative.
Span WritePerkAwardNewer(ModelLayout& layout) {
  const std::uint32_t site = layout.Sites.PerkAward;
  CodeWriter c(site - PerkAwardNewerPrefix, site);
  Label skip;
  c.push(ecx);  // [esp+0xC]: the sum
  c.push(ebx);
  c.push(esi);
  c.push(edi);
  c.mov(edx, dword[esp + 0x14]);
  c.ExpectOffset(0);
  c.mov(ecx, dword[At(Game.PlayerPtr)]);  // 8B 0D imm32: the player object
  c.AbsLast("the player-object cell");
  c.ExpectOffset(0x06);
  c.mov(al, byte[ecx + PerkCountOffset]);  // 8A 81 disp32: the perk count
  c.MaskLast(4, "the perk-count field offset");
  c.movzx(ebx, al);
  c.add(ebx, edx);  // the signed 32-bit sum
  c.js(skip, c.T_SHORT);
  c.add(al, dl);
  c.mov(dword[esp + 0xC], ebx);
  c.ExpectOffset(0x19);
  c.mov(byte[ecx + PerkCountOffset], al);  // 88 81 disp32: the store of the new count
  c.EndPattern(PerkAwardNewerLength);
  c.L(skip);
  c.movzx(eax, byte[ecx + PerkCountOffset]);
  c.pop(edi);
  c.pop(esi);
  c.pop(ebx);
  c.pop(ecx);
  c.ret();
  layout.Patterns[PerkAwardNewerPattern] = c.Pattern();
  return {c.Address(), c.End()};
}

// Member of the level-up menu (ECX, kept in EDI; its StatId at +0x0C): applies the chosen
// attribute's gain (the integer setting that the FILD at +0x32 loads) through StatOwner operation 2
// and, for Stamina only (the JNE at +0x70), the carry weight's gain (the float setting that the
// MOV EAX at +0x78 loads). A StatId outside 24 to 26 does nothing.
Span WriteLevelUpGains(ModelLayout& layout) {
  const std::uint32_t site = layout.Sites.LevelUpGains;
  CodeWriter c(site, site);
  Label exit, skipCarry;
  // [ebp-4] the attribute gain as a float, [ebp-8] the carry-weight gain
  c.push(ebp);
  c.mov(ebp, esp);
  c.sub(esp, 0xC);
  c.push(ebx);
  c.push(esi);
  c.push(edi);
  c.mov(edi, ecx);
  c.inc(dword[At(Game.LevelUpChoices)]);
  c.AbsLast("the level-up choice count");
  c.mov(eax, dword[edi + 0x0C]);
  c.cmp(eax, HealthId);
  c.jb(exit, c.T_NEAR);
  c.Rel32("the return");
  c.cmp(eax, StaminaId);
  c.ja(exit, c.T_NEAR);
  c.Rel32("the return");
  c.mov(esi, dword[At(Game.PlayerPtr)]);
  c.AbsLast("the player-object cell");
  c.test(esi, esi);
  c.jz(exit, c.T_SHORT);
  c.mov(ebx, eax);
  c.ExpectOffset(0x32);
  c.fild(dword[At(Game.AttributeGain)]);  // DB 05 imm32: the integer attribute gain
  c.AbsLast("the attribute gain setting");
  c.fstp(dword[ebp - 4]);
  c.push(dword[ebp - 4]);
  c.push(dword[edi + 0x0C]);
  c.mov(dword[ebp - 0xC], ebx);
  c.ExpectOffset(0x44);
  c.mov(ecx, dword[At(Game.PlayerPtr)]);  // 8B 0D imm32: the player object
  c.AbsLast("the player-object cell");
  c.add(ecx, StatOwnerOffset);
  c.MaskLast(1, "the StatOwner field offset");
  c.mov(edx, dword[ecx]);
  c.call(dword[edx + 4 * ModBaseValueOp]);
  c.MaskLast(1, "the virtual-table offset");
  // The menu shows the gain and the attribute's new current value (StatOwner operation 1).
  c.mov(eax, dword[ebp - 4]);
  c.mov(dword[edi + offsetof(LevelUpChoice, ShownGain)], eax);
  c.lea(ecx, dword[esi + StatOwnerOffset]);
  c.MaskLast(1, "the StatOwner field offset");
  c.mov(edx, dword[ecx]);
  c.push(dword[edi + 0x0C]);
  c.call(dword[edx + 4 * CurrentValueOp]);
  c.MaskLast(1, "the virtual-table offset");
  c.fstp(dword[ebp - 8]);
  c.mov(eax, dword[ebp - 8]);
  c.mov(dword[edi + offsetof(LevelUpChoice, ShownValue)], eax);
  c.ExpectOffset(0x6C);
  c.cmp(dword[edi + 0x0C], StaminaId);
  c.ExpectOffset(0x70);
  c.jne(skipCarry, c.T_SHORT);  // 75 rel8: the carry weight only for Stamina
  c.mov(esi, dword[At(Game.PlayerPtr)]);
  c.AbsLast("the player-object cell");
  c.ExpectOffset(0x78);
  c.mov(eax, dword[At(Game.CarryWeightGain)]);  // A1 imm32: the float carry-weight gain
  c.AbsLast("the carry-weight gain setting");
  c.mov(dword[ebp - 8], eax);
  c.fld(dword[ebp - 8]);
  c.fadd(dword[At(Game.TotalCarryWeightGained)]);
  c.AbsLast("the carry-weight total");
  c.fstp(dword[At(Game.TotalCarryWeightGained)]);
  c.AbsLast("the carry-weight total");
  c.inc(dword[At(Game.CarryWeightRaises)]);
  c.AbsLast("the carry-weight step count");
  c.lea(ecx, dword[esi + StatOwnerOffset]);
  c.mov(edx, dword[ecx]);
  c.push(dword[ebp - 8]);
  c.push(CarryWeightId);
  c.call(dword[edx + 4 * ModBaseValueOp]);
  c.L(skipCarry);
  c.L(exit);
  c.pop(edi);
  c.pop(esi);
  c.pop(ebx);
  c.leave();
  c.ret();
  c.EndPattern(LevelUpGainsLength);
  layout.Patterns[LevelUpGainsPattern] = c.Pattern();
  return {c.Address(), c.End()};
}

}  // namespace modelgame
