// The game's skill-experience routines: award, forwarder, raise and the routines they call.
#include "modelgame/game_data.h"
#include "modelgame/routines.h"

namespace modelgame {

using namespace Xbyak::util;
using Xbyak::Label;

namespace {

// Length of each signature from its site.
constexpr std::uint32_t AwardSkillXpLength = 719;
constexpr std::uint32_t RaiseSkillLevelsLength = 25;
constexpr std::uint32_t XpForwarderLength = 56;

}  // namespace

// Member of SkillsObject (ECX): (StatId, float experience, v3, v4, flag5, flag6), ret 24.
// Adds the experience to the skill's record, gains levels against SkillThresholdFn's thresholds up
// to the skill maximum, adds PcXpFn's experience per level to the character's level progress and,
// after a level gain, runs the closing step unless flag6 is set. EAX: the number of levels gained.
// Along the way it keeps the game's statistics (Game.SkillStats and the totals), raises the
// skill-increase event and the HUD message per level, and reads the skill's parameters afresh for
// each new threshold. It records every award as it came (LastAwardSkill, LastAwardXp) and turns
// away a non-skill, a missing data block, a skill at the maximum and an experience not above 0.0.
Span WriteAwardSkillXp(ModelLayout& layout) {
  const std::uint32_t site = layout.Sites.AwardSkillXp;
  CodeWriter c(site, site);
  Label reject, exit, notSkillHighest, noTransform, notNegative, notHighest, notReady, loop, loopEnd, atMaximum, done;
  const std::uint32_t statsBase = GlobalAddress(Game.SkillStats) - sizeof(SkillStatistics) * FirstSkillId;
  // [ebp+8] id, [ebp+0xC] experience, [ebp+0x10] v3, [ebp+0x14] v4, [ebp+0x18] flag5, [ebp+0x1C] flag6
  // [ebp-0x10] .. [ebp-4] out1 .. out4, [ebp-0x14] levels gained, [ebp-0x18] data block,
  // [ebp-0x1C] SkillParamsFn's answer
  c.push(ebp);  // 55
  c.mov(ebp, esp);  // 89 E5
  c.sub(esp, 0x28);  // 83 EC 28
  c.push(ebx);  // 53
  c.push(esi);  // 56
  c.push(edi);  // 57
  c.mov(esi, ecx);  // 89 CE
  c.mov(edi, dword[ebp + 8]);  // 8B 7D 08
  c.mov(dword[At(Game.LastAwardSkill)], edi);  // 89 3D disp32: every award is recorded as it came
  c.AbsLast("the last awarded skill");
  c.mov(eax, dword[ebp + 0xC]);  // 8B 45 0C
  c.mov(dword[At(Game.LastAwardXp)], eax);  // A3 disp32
  c.AbsLast("the last award's experience");
  c.lea(eax, dword[edi - 6]);  // 8D 47 FA
  c.cmp(eax, LastSkillId - FirstSkillId);  // 83 F8 11
  c.ja(reject, c.T_NEAR);  // 0F 87 rel32
  c.Rel32("the rejection");
  c.mov(eax, dword[esi]);  // 8B 06
  c.test(eax, eax);  // 85 C0
  c.jz(reject, c.T_NEAR);  // 0F 84 rel32
  c.Rel32("the rejection");
  c.lea(ecx, dword[edi + edi * 2]);  // 8D 0C 7F
  c.lea(ebx, dword[eax + ecx * 4 - 0x40]);  // 8D 5C 88 C0: the record: data + 12 * id - 64
  c.fld(dword[ebx]);  // D9 03: Level
  c.ExpectOffset(0x3B);
  c.fld(dword[At(Game.SkillMaximum)]);  // D9 05 disp32: the skill maximum
  c.AbsLast("the skill maximum");
  c.fcompp();  // DE D9
  c.StatusTest(0x41);  // DF E0; F6 C4 41: maximum <= level, or unordered: nothing to gain
  c.jnz(reject, c.T_NEAR);  // 0F 85 rel32
  c.Rel32("the rejection");
  // The parameters' outputs start as 1.0, 0.0, 1.0, 0.0.
  c.fld1();  // D9 E8
  c.fst(dword[ebp - 0x10]);  // D9 55 F0
  c.fstp(dword[ebp - 8]);  // D9 5D F8
  c.and_(dword[ebp - 0xC], 0);  // 83 65 F4 00
  c.and_(dword[ebp - 4], 0);  // 83 65 FC 00
  c.mov(eax, dword[esi]);  // 8B 06
  c.mov(dword[ebp - 0x18], eax);  // 89 45 E8
  c.mov(dword[ebp - 0x14], 0);  // C7 45 EC 00 00 00 00
  c.lea(eax, dword[ebp - 4]);  // 8D 45 FC: out4
  c.push(eax);  // 50
  c.lea(eax, dword[ebp - 8]);  // 8D 45 F8: out3
  c.push(eax);  // 50
  c.lea(eax, dword[ebp - 0xC]);  // 8D 45 F4: out2
  c.push(eax);  // 50
  c.lea(eax, dword[ebp - 0x10]);  // 8D 45 F0: out1
  c.push(eax);  // 50
  c.push(edi);  // 57
  c.ExpectOffset(0x7B);
  c.CallRel(layout.SkillParamsFn, "SkillParamsFn");  // E8 rel32
  c.add(esp, 0x14);  // 83 C4 14
  c.mov(byte[ebp - 0x1C], al);  // 88 45 E4
  // A set flag5 turns the experience into out1 * experience + out2.
  c.cmp(byte[ebp + 0x18], 0);  // 80 7D 18 00
  c.je(noTransform, c.T_NEAR);  // 0F 84 rel32
  c.Rel32("the plain award");
  c.test(byte[ebp - 0x1C], 0xFF);  // F6 45 E4 FF
  c.je(noTransform, c.T_NEAR);  // 0F 84 rel32
  c.Rel32("the plain award");
  c.fld(dword[ebp - 0x10]);  // D9 45 F0
  c.fmul(dword[ebp + 0xC]);  // D8 4D 0C
  c.fadd(dword[ebp - 0xC]);  // D8 45 F4
  c.fstp(dword[ebp + 0xC]);  // D9 5D 0C
  c.fld(dword[ebp + 0xC]);  // D9 45 0C
  c.fmul(dword[At(Game.XpDifficultyMult)]);  // D8 0D disp32
  c.AbsLast("the difficulty multiplier");
  c.fstp(dword[ebp + 0xC]);  // D9 5D 0C
  c.L(noTransform);
  c.fld(dword[ebp + 0xC]);  // D9 45 0C: an award of no positive experience ends here
  c.fcomp(dword[At(Constants.Zero)]);  // D8 1D disp32
  c.AbsLast("0.0");
  c.StatusTest(0x41);  // DF E0; F6 C4 41
  c.jnz(reject, c.T_NEAR);  // 0F 85 rel32
  c.Rel32("the rejection");
  c.mov(eax, dword[ebp + 0xC]);  // 8B 45 0C
  c.mov(dword[At(Game.LastAppliedXp)], eax);  // A3 disp32
  c.AbsLast("the last applied experience");
  c.fld(dword[ebp + 0xC]);  // D9 45 0C
  c.fadd(dword[ebx + 4]);  // D8 43 04
  c.fstp(dword[ebx + 4]);  // D9 5B 04: Experience += experience
  c.fld(dword[ebx + 4]);  // D9 43 04: a negative Experience becomes 0.0
  c.fcomp(dword[At(Constants.Zero)]);  // D8 1D disp32
  c.AbsLast("0.0");
  c.StatusTest(0x01);  // DF E0; F6 C4 01
  c.jz(notNegative, c.T_SHORT);  // 74 rel8
  c.fldz();  // D9 EE
  c.fstp(dword[ebx + 4]);  // D9 5B 04
  c.L(notNegative);
  c.fld(dword[ebp + 0xC]);  // D9 45 0C
  c.fadd(dword[At(Game.TotalAwardedXp)]);  // D8 05 disp32
  c.AbsLast("the awarded-experience total");
  c.fstp(dword[At(Game.TotalAwardedXp)]);  // D9 1D disp32
  c.AbsLast("the awarded-experience total");
  c.inc(dword[At(Game.AwardCount)]);  // FF 05 disp32
  c.AbsLast("the award count");
  c.mov(eax, edi);  // 89 F8
  c.shl(eax, 4);  // C1 E0 04
  c.add(eax, statsBase);  // 05 imm32
  c.AbsLast("the skill statistics");
  c.inc(dword[eax]);  // FF 00
  c.fld(dword[ebp + 0xC]);  // D9 45 0C
  c.fadd(dword[eax + 4]);  // D8 40 04
  c.fstp(dword[eax + 4]);  // D9 58 04
  c.and_(dword[ebp - 0x24], 0);  // 83 65 DC 00: character experience of this award

  c.mov(eax, dword[ebp + 0xC]);  // 8B 45 0C
  c.mov(dword[ebp - 0x28], eax);  // 89 45 D8

  c.L(loop);  // one level per round while Experience >= Threshold
  c.mov(eax, dword[ebp - 0x18]);  // 8B 45 E8
  c.lea(ecx, dword[edi + edi * 2]);  // 8D 0C 7F
  c.lea(ebx, dword[eax + ecx * 4 - 0x40]);  // 8D 5C 88 C0
  c.fld(dword[ebx + 4]);  // D9 43 04
  c.fcomp(dword[ebx + 8]);  // D8 5B 08
  c.StatusTest(0x01);  // DF E0; F6 C4 01: Experience below Threshold, or unordered
  c.jnz(loopEnd, c.T_NEAR);  // 0F 85 rel32
  c.Rel32("the end of the level loop");
  c.fld(dword[ebx]);  // D9 03
  c.ExpectOffset(0x13D);
  c.fld(dword[At(Game.SkillMaximum)]);  // D9 05 disp32: the skill maximum
  c.AbsLast("the skill maximum");
  c.fcompp();  // DE D9
  c.StatusTest(0x41);  // DF E0; F6 C4 41
  c.jnz(atMaximum, c.T_NEAR);  // 0F 85 rel32
  c.Rel32("the maximum");
  c.fld(dword[ebx + 4]);  // D9 43 04
  c.fsub(dword[ebx + 8]);  // D8 63 08
  c.fstp(dword[ebx + 4]);  // D9 5B 04: Experience -= Threshold
  c.fld(dword[ebx]);  // D9 03
  c.fld1();  // D9 E8
  c.faddp();  // DE C1
  c.fstp(dword[ebx]);  // D9 1B: Level += 1
  c.inc(dword[ebp - 0x14]);  // FF 45 EC
  c.mov(edx, edi);  // 89 FA: EDX, as FNSTSW AX below overwrites AX
  c.shl(edx, 4);  // C1 E2 04
  c.add(edx, statsBase);  // 81 C2 imm32
  c.AbsLast("the skill statistics");
  c.inc(dword[edx + 8]);  // FF 42 08
  c.fld(dword[ebx]);  // D9 03
  c.fcomp(dword[edx + 0xC]);  // D8 5A 0C
  c.StatusTest(0x41);  // DF E0; F6 C4 41: Level <= the skill's highest so far
  c.jnz(notSkillHighest, c.T_SHORT);  // 75 rel8
  c.mov(ecx, dword[ebx]);  // 8B 0B
  c.mov(dword[edx + 0xC], ecx);  // 89 4A 0C
  c.L(notSkillHighest);
  c.inc(dword[At(Game.SkillIncreasesTotal)]);  // FF 05 disp32
  c.AbsLast("the level total");
  c.fld(dword[ebx]);  // D9 03
  c.fcomp(dword[At(Game.HighestSkillLevel)]);  // D8 1D disp32
  c.AbsLast("the highest skill level");
  c.StatusTest(0x41);  // DF E0; F6 C4 41: Level <= highest so far
  c.jnz(notHighest, c.T_SHORT);  // 75 rel8
  c.mov(eax, dword[ebx]);  // 8B 03
  c.mov(dword[At(Game.HighestSkillLevel)], eax);  // A3 disp32
  c.AbsLast("the highest skill level");
  c.L(notHighest);
  c.mov(dword[At(Game.LastIncreaseSkill)], edi);  // 89 3D disp32
  c.AbsLast("the last increased skill");
  c.mov(eax, dword[ebx]);  // 8B 03
  c.mov(dword[At(Game.LastIncreaseLevel)], eax);  // A3 disp32
  c.AbsLast("the last increased level");
  c.push(dword[ebp + 0x14]);  // FF 75 14
  c.push(dword[ebp + 0x10]);  // FF 75 10
  c.push(eax);  // 50
  c.push(edi);  // 57
  c.CallRel(layout.SkillIncreaseEventFn, "the skill-increase event");  // E8 rel32
  c.add(esp, 0x10);  // 83 C4 10
  // The HUD shows the new level as a whole number with the award's experience.
  c.fld(dword[ebx]);  // D9 03
  c.fistp(dword[ebp - 0x20]);  // DB 5D E0
  c.push(dword[ebp - 0x14]);  // FF 75 EC
  c.push(dword[ebp - 0x28]);  // FF 75 D8
  c.push(dword[ebp - 0x20]);  // FF 75 E0
  c.push(edi);  // 57
  c.push(GlobalAddress(Constants.HudSkillIncreasedText));  // 68 imm32
  c.AbsLast("the HUD text");
  c.CallRel(layout.HudMessageFn, "the HUD message");  // E8 rel32
  c.add(esp, 0x14);  // 83 C4 14
  // The skill's parameters are read afresh for the next level's threshold.
  c.fld1();  // D9 E8
  c.fst(dword[ebp - 0x10]);  // D9 55 F0
  c.fstp(dword[ebp - 8]);  // D9 5D F8
  c.and_(dword[ebp - 0xC], 0);  // 83 65 F4 00
  c.and_(dword[ebp - 4], 0);  // 83 65 FC 00
  c.lea(eax, dword[ebp - 4]);  // 8D 45 FC: out4
  c.push(eax);  // 50
  c.lea(eax, dword[ebp - 8]);  // 8D 45 F8: out3
  c.push(eax);  // 50
  c.lea(eax, dword[ebp - 0xC]);  // 8D 45 F4: out2
  c.push(eax);  // 50
  c.lea(eax, dword[ebp - 0x10]);  // 8D 45 F0: out1
  c.push(eax);  // 50
  c.push(edi);  // 57
  c.CallRel(layout.SkillParamsFn, "SkillParamsFn");  // E8 rel32
  c.add(esp, 0x14);  // 83 C4 14
  // Threshold := SkillThresholdFn(Level + 1, out3, out4)
  c.push(dword[ebp - 4]);  // FF 75 FC
  c.push(dword[ebp - 8]);  // FF 75 F8
  c.fld(dword[ebx]);  // D9 03
  c.fld1();  // D9 E8
  c.faddp();  // DE C1
  c.push(ecx);  // 51
  c.fstp(dword[esp]);  // D9 1C 24
  c.ExpectOffset(0x211);
  c.CallRel(layout.SkillThresholdFn, "SkillThresholdFn");  // E8 rel32
  c.add(esp, 0xC);  // 83 C4 0C
  c.fstp(dword[ebx + 8]);  // D9 5B 08
  c.mov(eax, dword[ebx + 8]);  // 8B 43 08
  c.mov(dword[At(Game.LastIncreaseThreshold)], eax);  // A3 disp32
  c.AbsLast("the last threshold");
  c.push(dword[ebx]);  // FF 33
  c.ExpectOffset(0x226);
  c.CallRel(layout.PcXpFn, "PcXpFn");  // E8 rel32: the character experience of the new level
  c.add(esp, 4);  // 83 C4 04
  c.fld(st0);  // D9 C0
  c.fadd(dword[ebp - 0x24]);  // D8 45 DC
  c.fstp(dword[ebp - 0x24]);  // D9 5D DC
  c.mov(ecx, dword[ebp - 0x18]);  // 8B 4D E8
  c.fadd(dword[ecx]);  // D8 01
  c.fst(dword[ecx]);  // D9 11: LevelProgress += PcXpFn(Level)
  c.fcomp(dword[ecx + 4]);  // D8 59 04
  c.StatusTest(0x01);  // DF E0; F6 C4 01: LevelProgress below LevelThreshold
  c.jnz(notReady, c.T_SHORT);  // 75 rel8
  c.mov(dword[At(Game.LevelUpReady)], 1);  // C7 05 disp32 01 00 00 00
  c.MaskDword(4, "address of the level-up flag");
  c.inc(dword[At(Game.LevelUpNotices)]);  // FF 05 disp32
  c.AbsLast("the level-up notices");
  c.L(notReady);
  c.fld(dword[ebx]);  // D9 03
  c.ExpectOffset(0x259);
  c.fld(dword[At(Game.SkillMaximum)]);  // D9 05 disp32: the skill maximum
  c.AbsLast("the skill maximum");
  c.fcompp();  // DE D9
  c.StatusTest(0x41);  // DF E0; F6 C4 41
  c.jz(loop, c.T_NEAR);  // 0F 84 rel32: still below the maximum
  c.Rel32("the level loop");
  c.inc(dword[At(Game.SkillsMastered)]);  // FF 05 disp32
  c.AbsLast("the mastered count");
  c.L(atMaximum);  // at the maximum the record keeps no experience and no threshold
  c.fld(dword[At(Constants.Zero)]);  // D9 05 disp32
  c.AbsLast("0.0");
  c.fst(dword[ebx + 8]);  // D9 53 08
  c.fstp(dword[ebx + 4]);  // D9 5B 04
  c.L(loopEnd);
  c.mov(eax, dword[ebp - 0x14]);  // 8B 45 EC
  c.test(eax, eax);  // 85 C0
  c.je(done, c.T_NEAR);  // 0F 84 rel32
  c.Rel32("the return");
  c.mov(al, byte[ebp + 0x1C]);  // 8A 45 1C
  c.test(al, al);  // 84 C0
  c.jne(done, c.T_NEAR);  // 0F 85 rel32: flag6 skips the closing step
  c.Rel32("the return");
  c.push(esi);  // 56
  c.push(dword[ebp - 0x14]);  // FF 75 EC
  c.push(dword[ebp + 0x14]);  // FF 75 14
  c.push(dword[ebp + 0x10]);  // FF 75 10
  c.push(dword[ebp - 0x18]);  // FF 75 E8
  c.push(dword[ebx]);  // FF 33
  c.push(edi);  // 57
  c.CallRel(layout.ClosingStepFn, "the closing step");  // E8 rel32
  c.add(esp, 0x1C);  // 83 C4 1C
  c.L(done);
  c.mov(eax, dword[ebp - 0x24]);  // 8B 45 DC
  c.mov(dword[At(Game.LastAwardPcXp)], eax);  // A3 disp32
  c.AbsLast("the last award's character experience");
  c.mov(eax, dword[ebp - 0x14]);  // 8B 45 EC
  c.mov(dword[At(Game.LastAwardLevels)], eax);  // A3 disp32
  c.AbsLast("the last award's level count");
  c.jmp(exit, c.T_SHORT);  // EB rel8
  c.L(reject);
  c.inc(dword[At(Game.AwardRejectCount)]);  // FF 05 disp32
  c.AbsLast("the rejection count");
  c.xor_(eax, eax);  // 31 C0
  c.L(exit);
  c.pop(edi);  // 5F
  c.pop(esi);  // 5E
  c.pop(ebx);  // 5B
  c.mov(esp, ebp);  // 89 EC
  c.pop(ebp);  // 5D
  c.ret(0x18);  // C2 18 00
  c.EndPattern(AwardSkillXpLength);
  layout.Patterns[AwardSkillXpPattern] = c.Pattern();
  return {c.Address(), c.End()};
}

// Member of SkillsObject (ECX): (StatId, float experience, v3, v4), ret 16. Passes an award above
// 0.0 on to the award routine with flag5 = 1 and flag6 = 0; the CALL at +0x30 is the one patched.
Span WriteXpForwarder(ModelLayout& layout) {
  const std::uint32_t site = layout.Sites.XpForwarder;
  CodeWriter c(site, site);
  Label done;
  c.push(ebp);  // 55
  c.mov(ebp, esp);  // 89 E5
  c.push(esi);  // 56
  c.mov(esi, ecx);  // 89 CE
  c.fld(dword[ebp + 0xC]);  // D9 45 0C
  c.fcomp(dword[At(Constants.Zero)]);  // D8 1D disp32
  c.AbsLast("0.0");
  c.StatusTest(0x41);  // DF E0; F6 C4 41: experience <= 0.0, or unordered
  c.jnz(done, c.T_SHORT);  // 75 rel8
  c.mov(eax, dword[esi]);  // 8B 06
  c.test(eax, eax);  // 85 C0
  c.jz(done, c.T_SHORT);  // 74 rel8
  c.push(0);  // 6A 00: flag6
  c.push(1);  // 6A 01: flag5
  c.push(dword[ebp + 0x14]);  // FF 75 14
  c.push(dword[ebp + 0x10]);  // FF 75 10
  c.mov(edx, dword[ebp + 0xC]);  // 8B 55 0C
  c.push(edx);  // 52
  c.mov(eax, dword[ebp + 8]);  // 8B 45 08
  c.push(eax);  // 50
  c.mov(ecx, esi);  // 89 F1
  c.ExpectOffset(0x30);
  c.CallRel(layout.Sites.AwardSkillXp, "the award routine");  // E8 rel32
  c.L(done);
  c.pop(esi);  // 5E
  c.pop(ebp);  // 5D
  c.ret(0x10);  // C2 10 00
  c.EndPattern(XpForwarderLength);
  layout.Patterns[XpForwarderPattern] = c.Pattern();
  return {c.Address(), c.End()};
}

// Member of the player (ECX, the SkillsObject pointer at +SkillsPtrOffset): (StatId, count), ret 8.
// Raises the skill by count levels (0 counts as 1): each round awards the experience it lacks for
// its next level, flag6 set in every round but the last.
Span WriteRaiseSkillLevels(ModelLayout& layout) {
  const std::uint32_t site = layout.Sites.RaiseSkillLevels;
  CodeWriter c(site, site);
  Label atLeastOne, loop, done;
  c.mov(eax, dword[esp + 8]);  // 8B 44 24 08: the 4-byte first instruction
  c.push(ebx);  // 53
  c.push(esi);  // 56
  c.push(edi);  // 57
  c.test(eax, eax);  // 85 C0
  c.jnz(atLeastOne, c.T_SHORT);  // 75 rel8
  c.inc(eax);  // 40
  c.L(atLeastOne);
  c.mov(esi, eax);  // 89 C6
  c.ExpectOffset(0x0E);
  c.mov(ecx, dword[ecx + SkillsPtrOffset]);  // 8B 89 C4 02 00 00: the skills object
  c.MaskLast(4, "the skills-pointer field offset");
  c.mov(edi, dword[esp + 0x10]);  // 8B 7C 24 10
  c.mov(ebx, ecx);  // 89 CB
  c.lea(eax, dword[edi - 6]);  // 8D 47 FA
  c.cmp(eax, LastSkillId - FirstSkillId);  // 83 F8 11
  c.ja(done, c.T_NEAR);  // 0F 87 rel32
  c.mov(eax, dword[ebx]);  // 8B 03
  c.test(eax, eax);  // 85 C0
  c.jz(done, c.T_NEAR);  // 0F 84 rel32
  c.push(ebp);  // 55
  c.lea(ecx, dword[edi + edi * 2]);  // 8D 0C 7F
  c.lea(ebp, dword[eax + ecx * 4 - 0x40]);  // 8D 6C 88 C0: the record
  c.L(loop);
  c.fld(dword[ebp + 8]);  // D9 45 08
  c.fsub(dword[ebp + 4]);  // D8 65 04: Threshold - Experience
  c.push(ecx);  // 51
  c.fstp(dword[esp]);  // D9 1C 24
  c.pop(eax);  // 58
  c.xor_(edx, edx);  // 31 D2
  c.cmp(esi, 1);  // 83 FE 01
  c.setne(dl);  // 0F 95 C2
  c.push(edx);  // 52: flag6: more rounds follow
  c.push(0);  // 6A 00: flag5
  c.push(0);  // 6A 00
  c.push(0);  // 6A 00
  c.push(eax);  // 50
  c.push(edi);  // 57
  c.mov(ecx, ebx);  // 89 D9
  c.CallRel(layout.Sites.AwardSkillXp, "the award routine");  // E8 rel32
  c.dec(esi);  // 4E
  c.jnz(loop, c.T_NEAR);  // 0F 85 rel32
  c.pop(ebp);  // 5D
  c.L(done);
  c.pop(edi);  // 5F
  c.pop(esi);  // 5E
  c.pop(ebx);  // 5B
  c.ret(8);  // C2 08 00
  c.EndPattern(RaiseSkillLevelsLength);
  layout.Patterns[RaiseSkillLevelsPattern] = c.Pattern();
  return {c.Address(), c.End()};
}

// cdecl (StatId, float* out1, out2, out3, out4) -> AL: the skill's parameters from Game.Params.
Span WriteSkillParamsFn(const ModelLayout& layout) {
  CodeWriter c(layout.SkillParamsFn, layout.SkillParamsFn);
  Label none;
  c.mov(eax, dword[esp + 4]);  // 8B 44 24 04
  c.sub(eax, FirstSkillId);  // 83 E8 06
  c.cmp(eax, LastSkillId - FirstSkillId);  // 83 F8 11
  c.ja(none, c.T_SHORT);  // 77 rel8
  c.lea(eax, dword[eax + eax * 4]);  // 8D 04 80
  c.lea(eax, dword[eax * 4 + GlobalAddress(Game.Params)]);  // 8D 04 85 disp32: 20-byte entries
  c.cmp(dword[eax + offsetof(SkillParams, HasParams)], 0);  // 83 78 10 00
  c.je(none, c.T_SHORT);  // 74 rel8
  c.mov(ecx, dword[eax + offsetof(SkillParams, UseMult)]);  // 8B 08
  c.mov(edx, dword[esp + 8]);  // 8B 54 24 08: out1
  c.mov(dword[edx], ecx);  // 89 0A
  c.mov(ecx, dword[eax + offsetof(SkillParams, UseOffset)]);  // 8B 48 04
  c.mov(edx, dword[esp + 0xC]);  // 8B 54 24 0C: out2
  c.mov(dword[edx], ecx);  // 89 0A
  c.mov(ecx, dword[eax + offsetof(SkillParams, ImproveMult)]);  // 8B 48 08
  c.mov(edx, dword[esp + 0x10]);  // 8B 54 24 10: out3
  c.mov(dword[edx], ecx);  // 89 0A
  c.mov(ecx, dword[eax + offsetof(SkillParams, ImproveOffset)]);  // 8B 48 0C
  c.mov(edx, dword[esp + 0x14]);  // 8B 54 24 14: out4
  c.mov(dword[edx], ecx);  // 89 0A
  c.mov(al, 1);  // B0 01
  c.ret();  // C3
  c.L(none);
  c.xor_(eax, eax);  // 31 C0
  c.ret();  // C3
  return {c.Address(), c.End()};
}

// cdecl (float level, float mult, float offset) -> float: mult * level + offset, or 0.0 for a
// level above the skill maximum, which the FLD at +0x07 loads.
Span WriteSkillThresholdFn(const ModelLayout& layout) {
  CodeWriter c(layout.SkillThresholdFn, layout.SkillThresholdFn);
  Label beyond;
  c.push(ebp);  // 55
  c.mov(ebp, esp);  // 89 E5
  c.push(ecx);  // 51
  c.fld(dword[ebp + 8]);  // D9 45 08
  c.ExpectOffset(0x07);
  c.fld(dword[At(Game.SkillMaximum)]);  // D9 05 disp32: the skill maximum
  c.fcomp(st1);  // D8 D9
  c.StatusTest(0x01);  // DF E0; F6 C4 01: maximum below level, or unordered
  c.jnz(beyond, c.T_SHORT);  // 75 rel8
  c.fmul(dword[ebp + 0xC]);  // D8 4D 0C
  c.fadd(dword[ebp + 0x10]);  // D8 45 10
  c.fstp(dword[ebp - 4]);  // D9 5D FC
  c.fld(dword[ebp - 4]);  // D9 45 FC
  c.mov(esp, ebp);  // 89 EC
  c.pop(ebp);  // 5D
  c.ret();  // C3
  c.L(beyond);
  c.fstp(st0);  // DD D8
  c.fldz();  // D9 EE
  c.mov(esp, ebp);  // 89 EC
  c.pop(ebp);  // 5D
  c.ret();  // C3
  return {c.Address(), c.End()};
}

// cdecl (float level) -> float: level * Game.PcXpPerSkillLevel.
Span WritePcXpFn(const ModelLayout& layout) {
  CodeWriter c(layout.PcXpFn, layout.PcXpFn);
  c.fld(dword[esp + 4]);  // D9 44 24 04
  c.fmul(dword[At(Game.PcXpPerSkillLevel)]);  // D8 0D disp32
  c.ret();  // C3
  return {c.Address(), c.End()};
}

// cdecl (StatId, float level, v3, v4): counts the event.
Span WriteSkillIncreaseEventFn(const ModelLayout& layout) {
  CodeWriter c(layout.SkillIncreaseEventFn, layout.SkillIncreaseEventFn);
  c.inc(dword[At(Game.SkillIncreaseEvents)]);  // FF 05 disp32
  c.ret();  // C3
  return {c.Address(), c.End()};
}

// cdecl (text, StatId, int level, float experience, levels): records the message.
Span WriteHudMessageFn(const ModelLayout& layout) {
  CodeWriter c(layout.HudMessageFn, layout.HudMessageFn);
  c.inc(dword[At(Game.HudMessages)]);  // FF 05 disp32
  c.mov(eax, dword[esp + 4]);  // 8B 44 24 04
  c.mov(dword[At(Game.LastHudText)], eax);  // A3 disp32
  c.mov(eax, dword[esp + 0xC]);  // 8B 44 24 0C
  c.mov(dword[At(Game.LastHudLevel)], eax);  // A3 disp32
  c.ret();  // C3
  return {c.Address(), c.End()};
}

// cdecl (StatId, float level, SkillDataBlock*, v3, v4, levels, SkillsObject*): the award's closing
// step, recorded.
Span WriteClosingStepFn(const ModelLayout& layout) {
  CodeWriter c(layout.ClosingStepFn, layout.ClosingStepFn);
  c.inc(dword[At(Game.ClosingStepCount)]);  // FF 05 disp32
  c.mov(eax, dword[esp + 4]);  // 8B 44 24 04
  c.mov(dword[At(Game.LastClosingSkill)], eax);  // A3 disp32
  c.mov(eax, dword[esp + 8]);  // 8B 44 24 08
  c.mov(dword[At(Game.LastClosingLevel)], eax);  // A3 disp32
  c.mov(eax, dword[esp + 0x10]);  // 8B 44 24 10
  c.mov(dword[At(Game.LastClosingValues[0])], eax);  // A3 disp32
  c.mov(eax, dword[esp + 0x14]);  // 8B 44 24 14
  c.mov(dword[At(Game.LastClosingValues[1])], eax);  // A3 disp32
  c.mov(eax, dword[esp + 0x18]);  // 8B 44 24 18
  c.mov(dword[At(Game.LastClosingLevels)], eax);  // A3 disp32
  c.mov(eax, dword[esp + 0x1C]);  // 8B 44 24 1C
  c.mov(dword[At(Game.LastClosingSkills)], eax);  // A3 disp32
  c.ret();  // C3
  return {c.Address(), c.End()};
}

}  // namespace modelgame
