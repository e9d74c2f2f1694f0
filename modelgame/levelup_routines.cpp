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
// Without a player (a null cell) it does nothing, and EAX is undefined.
Span WritePerkAwardOlder(ModelLayout& layout) {
  const std::uint32_t site = layout.Sites.PerkAward;
  CodeWriter c(site, site);
  Label exit;
  // [ebp-8] the new level as an integer, [ebp-4] the base Health the notification shows
  c.push(ebp);  // 55
  c.mov(ebp, esp);  // 89 E5
  c.sub(esp, 8);  // 83 EC 08
  c.push(ebx);  // 53
  c.push(esi);  // 56
  c.push(edi);  // 57
  c.mov(esi, dword[At(Game.PlayerPtr)]);  // 8B 35 disp32
  c.AbsLast("the player-object cell");
  c.test(esi, esi);  // 85 F6
  c.jz(exit, c.T_NEAR);  // 0F 84 rel32
  c.Rel32("the return");
  c.mov(eax, dword[esi + SkillsPtrOffset]);  // 8B 86 C4 02 00 00
  c.MaskLast(4, "the skills-pointer field offset");
  c.mov(edi, dword[eax]);  // 8B 38: the data block
  c.fld(dword[edi]);  // D9 07
  c.fsub(dword[edi + 4]);  // D8 67 04
  c.MaskLast(1, "the LevelThreshold field offset");
  c.fstp(dword[edi]);  // D9 1F: LevelProgress -= LevelThreshold
  c.inc(word[esi + ActorLevelOffset]);  // 66 imm32 00 00
  c.MaskLast(4, "the level field offset");
  c.movzx(eax, word[esi + ActorLevelOffset]);  // 0F imm32 00 00
  c.MaskLast(4, "the level field offset");
  c.mov(dword[ebp - 8], eax);  // 89 45 F8
  c.fild(dword[ebp - 8]);  // DB 45 F8
  c.fmul(dword[At(Game.LevelUpMult)]);  // D8 0D disp32
  c.AbsLast("the level-up threshold factor");
  c.fadd(dword[At(Game.LevelUpBase)]);  // D8 05 disp32
  c.AbsLast("the level-up threshold base");
  c.fstp(dword[edi + 4]);  // D9 5F 04: LevelThreshold
  // The notification shows the base Health: StatOwner operation 3.
  c.mov(eax, dword[esi + StatOwnerOffset]);  // 8B 46 60
  c.MaskLast(1, "the StatOwner field offset");
  c.lea(ecx, dword[esi + StatOwnerOffset]);  // 8D 4E 60
  c.MaskLast(1, "the StatOwner field offset");
  c.push(HealthId);  // 6A 18
  c.call(dword[eax + 4 * BaseValueOp]);  // FF 50 0C
  c.MaskLast(1, "the virtual-table offset");
  c.fstp(dword[ebp - 4]);  // D9 5D FC
  c.push(dword[ebp - 4]);  // FF 75 FC
  c.push(dword[ebp - 8]);  // FF 75 F8
  c.CallRel(layout.LevelUpNotifyFn, "the level-up notification");  // E8 rel32
  c.add(esp, 8);  // 83 C4 08
  c.ExpectOffset(0x65);
  c.mov(eax, dword[At(Game.PlayerPtr)]);  // A1 disp32: the player object
  c.AbsLast("the player-object cell");
  c.ExpectOffset(0x6A);
  c.inc(byte[eax + PerkCountOffset]);  // FE 80 B9 02 00 00: one perk point
  c.MaskLast(4, "the perk-count field offset");
  c.mov(eax, dword[ebp - 8]);  // 8B 45 F8
  c.L(exit);
  c.pop(edi);  // 5F
  c.pop(esi);  // 5E
  c.pop(ebx);  // 5B
  c.leave();  // C9
  c.ret();  // C3
  c.EndPattern(PerkAwardOlderLength);
  layout.Patterns[PerkAwardOlderPattern] = c.Pattern();
  return {c.Address(), c.End()};
}

// cdecl (int level, float health): the older form's level-up notification, recorded.
Span WriteLevelUpNotifyFn(const ModelLayout& layout) {
  CodeWriter c(layout.LevelUpNotifyFn, layout.LevelUpNotifyFn);
  c.inc(dword[At(Game.CharacterLevelUps)]);  // FF 05 disp32
  c.mov(eax, dword[esp + 4]);  // 8B 44 24 04
  c.mov(dword[At(Game.LastNotifiedLevel)], eax);  // A3 disp32
  c.mov(eax, dword[esp + 8]);  // 8B 44 24 08
  c.mov(dword[At(Game.LastMenuHealth)], eax);  // A3 disp32
  c.ret();  // C3
  return {c.Address(), c.End()};
}

// The newer form, inside cdecl (int points) -> EAX the perk count: the player in ECX, the points
// in EDX; the count plus the points, as a signed sum, is stored unless it is negative.
Span WritePerkAwardNewer(ModelLayout& layout) {
  const std::uint32_t site = layout.Sites.PerkAward;
  CodeWriter c(site - PerkAwardNewerPrefix, site);
  Label skip;
  c.push(ecx);  // 51: [esp+0xC]: the sum
  c.push(ebx);  // 53
  c.push(esi);  // 56
  c.push(edi);  // 57
  c.mov(edx, dword[esp + 0x14]);  // 8B 54 24 14
  c.ExpectOffset(0);
  c.mov(ecx, dword[At(Game.PlayerPtr)]);  // 8B 0D disp32: the player object
  c.AbsLast("the player-object cell");
  c.ExpectOffset(0x06);
  c.mov(al, byte[ecx + PerkCountOffset]);  // 8A 81 B9 02 00 00: the perk count
  c.MaskLast(4, "the perk-count field offset");
  c.movzx(ebx, al);  // 0F B6 D8
  c.add(ebx, edx);  // 01 D3: the signed 32-bit sum
  c.js(skip, c.T_SHORT);  // 78 rel8
  c.add(al, dl);  // 00 D0
  c.mov(dword[esp + 0xC], ebx);  // 89 5C 24 0C
  c.ExpectOffset(0x19);
  c.mov(byte[ecx + PerkCountOffset], al);  // 88 81 B9 02 00 00: the store of the new count
  c.EndPattern(PerkAwardNewerLength);
  c.L(skip);
  c.movzx(eax, byte[ecx + PerkCountOffset]);  // 0F B6 81 B9 02 00 00
  c.pop(edi);  // 5F
  c.pop(esi);  // 5E
  c.pop(ebx);  // 5B
  c.pop(ecx);  // 59
  c.ret();  // C3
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
  c.push(ebp);  // 55
  c.mov(ebp, esp);  // 89 E5
  c.sub(esp, 0xC);  // 83 EC 0C
  c.push(ebx);  // 53
  c.push(esi);  // 56
  c.push(edi);  // 57
  c.mov(edi, ecx);  // 89 CF
  c.inc(dword[At(Game.LevelUpChoices)]);  // FF 05 disp32
  c.AbsLast("the level-up choice count");
  c.mov(eax, dword[edi + 0x0C]);  // 8B 47 0C
  c.cmp(eax, HealthId);  // 83 F8 18
  c.jb(exit, c.T_NEAR);  // 0F 82 rel32
  c.Rel32("the return");
  c.cmp(eax, StaminaId);  // 83 F8 1A
  c.ja(exit, c.T_NEAR);  // 0F 87 rel32
  c.Rel32("the return");
  c.mov(esi, dword[At(Game.PlayerPtr)]);  // 8B 35 disp32
  c.AbsLast("the player-object cell");
  c.test(esi, esi);  // 85 F6
  c.jz(exit, c.T_SHORT);  // 74 rel8
  c.mov(ebx, eax);  // 89 C3
  c.ExpectOffset(0x32);
  c.fild(dword[At(Game.AttributeGain)]);  // DB 05 disp32: the integer attribute gain
  c.AbsLast("the attribute gain setting");
  c.fstp(dword[ebp - 4]);  // D9 5D FC
  c.push(dword[ebp - 4]);  // FF 75 FC
  c.push(dword[edi + 0x0C]);  // FF 77 0C
  c.mov(dword[ebp - 0xC], ebx);  // 89 5D F4
  c.ExpectOffset(0x44);
  c.mov(ecx, dword[At(Game.PlayerPtr)]);  // 8B 0D disp32: the player object
  c.AbsLast("the player-object cell");
  c.add(ecx, StatOwnerOffset);  // 83 C1 60
  c.MaskLast(1, "the StatOwner field offset");
  c.mov(edx, dword[ecx]);  // 8B 11
  c.call(dword[edx + 4 * ModBaseValueOp]);  // FF 52 08
  c.MaskLast(1, "the virtual-table offset");
  // The menu shows the gain and the attribute's new current value (StatOwner operation 1).
  c.mov(eax, dword[ebp - 4]);  // 8B 45 FC
  c.mov(dword[edi + offsetof(LevelUpChoice, ShownGain)], eax);  // 89 47 08
  c.lea(ecx, dword[esi + StatOwnerOffset]);  // 8D 4E 60
  c.MaskLast(1, "the StatOwner field offset");
  c.mov(edx, dword[ecx]);  // 8B 11
  c.push(dword[edi + 0x0C]);  // FF 77 0C
  c.call(dword[edx + 4 * CurrentValueOp]);  // FF 52 04
  c.MaskLast(1, "the virtual-table offset");
  c.fstp(dword[ebp - 8]);  // D9 5D F8
  c.mov(eax, dword[ebp - 8]);  // 8B 45 F8
  c.mov(dword[edi + offsetof(LevelUpChoice, ShownValue)], eax);  // 89 47 04
  c.ExpectOffset(0x6C);
  c.cmp(dword[edi + 0x0C], StaminaId);  // 83 7F 0C 1A
  c.ExpectOffset(0x70);
  c.jne(skipCarry, c.T_SHORT);  // 75 rel8: the carry weight only for Stamina
  c.mov(esi, dword[At(Game.PlayerPtr)]);  // 8B 35 disp32
  c.AbsLast("the player-object cell");
  c.ExpectOffset(0x78);
  c.mov(eax, dword[At(Game.CarryWeightGain)]);  // A1 disp32: the float carry-weight gain
  c.AbsLast("the carry-weight gain setting");
  c.mov(dword[ebp - 8], eax);  // 89 45 F8
  c.fld(dword[ebp - 8]);  // D9 45 F8
  c.fadd(dword[At(Game.TotalCarryWeightGained)]);  // D8 05 disp32
  c.AbsLast("the carry-weight total");
  c.fstp(dword[At(Game.TotalCarryWeightGained)]);  // D9 1D disp32
  c.AbsLast("the carry-weight total");
  c.inc(dword[At(Game.CarryWeightRaises)]);  // FF 05 disp32
  c.AbsLast("the carry-weight step count");
  c.lea(ecx, dword[esi + StatOwnerOffset]);  // 8D 4E 60
  c.mov(edx, dword[ecx]);  // 8B 11
  c.push(dword[ebp - 8]);  // FF 75 F8
  c.push(CarryWeightId);  // 6A 20
  c.call(dword[edx + 4 * ModBaseValueOp]);  // FF 52 08
  c.L(skipCarry);
  c.L(exit);
  c.pop(edi);  // 5F
  c.pop(esi);  // 5E
  c.pop(ebx);  // 5B
  c.leave();  // C9
  c.ret();  // C3
  c.EndPattern(LevelUpGainsLength);
  layout.Patterns[LevelUpGainsPattern] = c.Pattern();
  return {c.Address(), c.End()};
}

}  // namespace modelgame
