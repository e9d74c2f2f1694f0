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
Span WriteAwardSkillXp(ModelLayout& layout) {
  const std::uint32_t site = layout.Sites.AwardSkillXp;
  CodeWriter c(site, site);
  Label reject, exit, notSkillHighest, noTransform, notNegative, notHighest, notReady, loop, loopEnd, atMaximum, done;
  const std::uint32_t statsBase = GlobalAddress(Game.SkillStats) - sizeof(SkillStatistics) * FirstSkillId;
  // [ebp+8] id, [ebp+0xC] experience, [ebp+0x10] v3, [ebp+0x14] v4, [ebp+0x18] flag5, [ebp+0x1C] flag6
  // [ebp-0x10] .. [ebp-4] out1 .. out4, [ebp-0x14] levels gained, [ebp-0x18] data block,
  // [ebp-0x1C] SkillParamsFn's answer
  c.push(ebp);
  c.mov(ebp, esp);
  c.sub(esp, 0x28);
  c.push(ebx);
  c.push(esi);
  c.push(edi);
  c.mov(esi, ecx);
  c.mov(edi, dword[ebp + 8]);
  c.mov(dword[At(Game.LastAwardSkill)], edi);  // every award is recorded as it came
  c.AbsLast("the last awarded skill");
  c.mov(eax, dword[ebp + 0xC]);
  c.mov(dword[At(Game.LastAwardXp)], eax);
  c.AbsLast("the last award's experience");
  c.lea(eax, dword[edi - 6]);
  c.cmp(eax, LastSkillId - FirstSkillId);
  c.ja(reject, c.T_NEAR);
  c.Rel32("the rejection");
  c.mov(eax, dword[esi]);
  c.test(eax, eax);
  c.jz(reject, c.T_NEAR);
  c.Rel32("the rejection");
  c.lea(ecx, dword[edi + edi * 2]);
  c.lea(ebx, dword[eax + ecx * 4 - 0x40]);  // the record: data + 12 * id - 64
  c.fld(dword[ebx]);                         // Level
  c.ExpectOffset(0x3B);
  c.fld(dword[At(Game.SkillMaximum)]);  // D9 05 imm32: the skill maximum
  c.AbsLast("the skill maximum");
  c.fcompp();
  c.StatusTest(0x41);  // maximum <= level, or unordered: nothing to gain
  c.jnz(reject, c.T_NEAR);
  c.Rel32("the rejection");
  // The parameters' outputs start as 1.0, 0.0, 1.0, 0.0.
  c.fld1();
  c.fst(dword[ebp - 0x10]);
  c.fstp(dword[ebp - 8]);
  c.and_(dword[ebp - 0xC], 0);
  c.and_(dword[ebp - 4], 0);
  c.mov(eax, dword[esi]);
  c.mov(dword[ebp - 0x18], eax);
  c.mov(dword[ebp - 0x14], 0);
  c.lea(eax, dword[ebp - 4]);  // out4
  c.push(eax);
  c.lea(eax, dword[ebp - 8]);  // out3
  c.push(eax);
  c.lea(eax, dword[ebp - 0xC]);  // out2
  c.push(eax);
  c.lea(eax, dword[ebp - 0x10]);  // out1
  c.push(eax);
  c.push(edi);
  c.ExpectOffset(0x7B);
  c.CallRel(layout.SkillParamsFn, "SkillParamsFn");  // E8 rel32
  c.add(esp, 0x14);
  c.mov(byte[ebp - 0x1C], al);
  // A set flag5 turns the experience into out1 * experience + out2.
  c.cmp(byte[ebp + 0x18], 0);
  c.je(noTransform, c.T_NEAR);
  c.Rel32("the plain award");
  c.test(byte[ebp - 0x1C], 0xFF);
  c.je(noTransform, c.T_NEAR);
  c.Rel32("the plain award");
  c.fld(dword[ebp - 0x10]);
  c.fmul(dword[ebp + 0xC]);
  c.fadd(dword[ebp - 0xC]);
  c.fstp(dword[ebp + 0xC]);
  c.fld(dword[ebp + 0xC]);
  c.fmul(dword[At(Game.XpDifficultyMult)]);
  c.AbsLast("the difficulty multiplier");
  c.fstp(dword[ebp + 0xC]);
  c.L(noTransform);
  c.fld(dword[ebp + 0xC]);  // an award of no positive experience ends here
  c.fcomp(dword[At(Constants.Zero)]);
  c.AbsLast("0.0");
  c.StatusTest(0x41);
  c.jnz(reject, c.T_NEAR);
  c.Rel32("the rejection");
  c.mov(eax, dword[ebp + 0xC]);
  c.mov(dword[At(Game.LastAppliedXp)], eax);
  c.AbsLast("the last applied experience");
  c.fld(dword[ebp + 0xC]);
  c.fadd(dword[ebx + 4]);
  c.fstp(dword[ebx + 4]);  // Experience += experience
  c.fld(dword[ebx + 4]);   // a negative Experience becomes 0.0
  c.fcomp(dword[At(Constants.Zero)]);
  c.AbsLast("0.0");
  c.StatusTest(0x01);
  c.jz(notNegative, c.T_SHORT);
  c.fldz();
  c.fstp(dword[ebx + 4]);
  c.L(notNegative);
  c.fld(dword[ebp + 0xC]);
  c.fadd(dword[At(Game.TotalAwardedXp)]);
  c.AbsLast("the awarded-experience total");
  c.fstp(dword[At(Game.TotalAwardedXp)]);
  c.AbsLast("the awarded-experience total");
  c.inc(dword[At(Game.AwardCount)]);
  c.AbsLast("the award count");
  c.mov(eax, edi);
  c.shl(eax, 4);
  c.add(eax, statsBase);
  c.AbsLast("the skill statistics");
  c.inc(dword[eax]);
  c.fld(dword[ebp + 0xC]);
  c.fadd(dword[eax + 4]);
  c.fstp(dword[eax + 4]);
  c.and_(dword[ebp - 0x24], 0);  // character experience of this award

  c.mov(eax, dword[ebp + 0xC]);
  c.mov(dword[ebp - 0x28], eax);

  c.L(loop);  // one level per round while Experience >= Threshold
  c.mov(eax, dword[ebp - 0x18]);
  c.lea(ecx, dword[edi + edi * 2]);
  c.lea(ebx, dword[eax + ecx * 4 - 0x40]);
  c.fld(dword[ebx + 4]);
  c.fcomp(dword[ebx + 8]);
  c.StatusTest(0x01);  // Experience below Threshold, or unordered
  c.jnz(loopEnd, c.T_NEAR);
  c.Rel32("the end of the level loop");
  c.fld(dword[ebx]);
  c.ExpectOffset(0x13D);
  c.fld(dword[At(Game.SkillMaximum)]);  // D9 05 imm32: the skill maximum
  c.AbsLast("the skill maximum");
  c.fcompp();
  c.StatusTest(0x41);
  c.jnz(atMaximum, c.T_NEAR);
  c.Rel32("the maximum");
  c.fld(dword[ebx + 4]);
  c.fsub(dword[ebx + 8]);
  c.fstp(dword[ebx + 4]);  // Experience -= Threshold
  c.fld(dword[ebx]);
  c.fld1();
  c.faddp();
  c.fstp(dword[ebx]);  // Level += 1
  c.inc(dword[ebp - 0x14]);
  c.mov(edx, edi);  // EDX, as FNSTSW AX below overwrites AX
  c.shl(edx, 4);
  c.add(edx, statsBase);
  c.AbsLast("the skill statistics");
  c.inc(dword[edx + 8]);
  c.fld(dword[ebx]);
  c.fcomp(dword[edx + 0xC]);
  c.StatusTest(0x41);  // Level <= the skill's highest so far
  c.jnz(notSkillHighest, c.T_SHORT);
  c.mov(ecx, dword[ebx]);
  c.mov(dword[edx + 0xC], ecx);
  c.L(notSkillHighest);
  c.inc(dword[At(Game.SkillIncreasesTotal)]);
  c.AbsLast("the level total");
  c.fld(dword[ebx]);
  c.fcomp(dword[At(Game.HighestSkillLevel)]);
  c.AbsLast("the highest skill level");
  c.StatusTest(0x41);  // Level <= highest so far
  c.jnz(notHighest, c.T_SHORT);
  c.mov(eax, dword[ebx]);
  c.mov(dword[At(Game.HighestSkillLevel)], eax);
  c.AbsLast("the highest skill level");
  c.L(notHighest);
  c.mov(dword[At(Game.LastIncreaseSkill)], edi);
  c.AbsLast("the last increased skill");
  c.mov(eax, dword[ebx]);
  c.mov(dword[At(Game.LastIncreaseLevel)], eax);
  c.AbsLast("the last increased level");
  c.push(dword[ebp + 0x14]);
  c.push(dword[ebp + 0x10]);
  c.push(eax);
  c.push(edi);
  c.CallRel(layout.SkillIncreaseEventFn, "the skill-increase event");
  c.add(esp, 0x10);
  // The HUD shows the new level as a whole number with the award's experience.
  c.fld(dword[ebx]);
  c.fistp(dword[ebp - 0x20]);
  c.push(dword[ebp - 0x14]);
  c.push(dword[ebp - 0x28]);
  c.push(dword[ebp - 0x20]);
  c.push(edi);
  c.push(GlobalAddress(Constants.HudSkillIncreasedText));
  c.AbsLast("the HUD text");
  c.CallRel(layout.HudMessageFn, "the HUD message");
  c.add(esp, 0x14);
  // The skill's parameters are read afresh for the next level's threshold.
  c.fld1();
  c.fst(dword[ebp - 0x10]);
  c.fstp(dword[ebp - 8]);
  c.and_(dword[ebp - 0xC], 0);
  c.and_(dword[ebp - 4], 0);
  c.lea(eax, dword[ebp - 4]);  // out4
  c.push(eax);
  c.lea(eax, dword[ebp - 8]);  // out3
  c.push(eax);
  c.lea(eax, dword[ebp - 0xC]);  // out2
  c.push(eax);
  c.lea(eax, dword[ebp - 0x10]);  // out1
  c.push(eax);
  c.push(edi);
  c.CallRel(layout.SkillParamsFn, "SkillParamsFn");
  c.add(esp, 0x14);
  // Threshold := SkillThresholdFn(Level + 1, out3, out4)
  c.push(dword[ebp - 4]);
  c.push(dword[ebp - 8]);
  c.fld(dword[ebx]);
  c.fld1();
  c.faddp();
  c.push(ecx);
  c.fstp(dword[esp]);
  c.ExpectOffset(0x211);
  c.CallRel(layout.SkillThresholdFn, "SkillThresholdFn");  // E8 rel32
  c.add(esp, 0xC);
  c.fstp(dword[ebx + 8]);
  c.mov(eax, dword[ebx + 8]);
  c.mov(dword[At(Game.LastIncreaseThreshold)], eax);
  c.AbsLast("the last threshold");
  c.push(dword[ebx]);
  c.ExpectOffset(0x226);
  c.CallRel(layout.PcXpFn, "PcXpFn");  // E8 rel32: the character experience of the new level
  c.add(esp, 4);
  c.fld(st0);
  c.fadd(dword[ebp - 0x24]);
  c.fstp(dword[ebp - 0x24]);
  c.mov(ecx, dword[ebp - 0x18]);
  c.fadd(dword[ecx]);
  c.fst(dword[ecx]);  // LevelProgress += PcXpFn(Level)
  c.fcomp(dword[ecx + 4]);
  c.StatusTest(0x01);  // LevelProgress below LevelThreshold
  c.jnz(notReady, c.T_SHORT);
  c.mov(dword[At(Game.LevelUpReady)], 1);
  c.MaskDword(4, "address of the level-up flag");
  c.inc(dword[At(Game.LevelUpNotices)]);
  c.AbsLast("the level-up notices");
  c.L(notReady);
  c.fld(dword[ebx]);
  c.ExpectOffset(0x259);
  c.fld(dword[At(Game.SkillMaximum)]);  // D9 05 imm32: the skill maximum
  c.AbsLast("the skill maximum");
  c.fcompp();
  c.StatusTest(0x41);
  c.jz(loop, c.T_NEAR);  // still below the maximum
  c.Rel32("the level loop");
  c.inc(dword[At(Game.SkillsMastered)]);
  c.AbsLast("the mastered count");
  c.L(atMaximum);  // at the maximum the record keeps no experience and no threshold
  c.fld(dword[At(Constants.Zero)]);
  c.AbsLast("0.0");
  c.fst(dword[ebx + 8]);
  c.fstp(dword[ebx + 4]);
  c.L(loopEnd);
  c.mov(eax, dword[ebp - 0x14]);
  c.test(eax, eax);
  c.je(done, c.T_NEAR);
  c.Rel32("the return");
  c.mov(al, byte[ebp + 0x1C]);
  c.test(al, al);
  c.jne(done, c.T_NEAR);  // flag6 skips the closing step
  c.Rel32("the return");
  c.push(esi);
  c.push(dword[ebp - 0x14]);
  c.push(dword[ebp + 0x14]);
  c.push(dword[ebp + 0x10]);
  c.push(dword[ebp - 0x18]);
  c.push(dword[ebx]);
  c.push(edi);
  c.CallRel(layout.ClosingStepFn, "the closing step");
  c.add(esp, 0x1C);
  c.L(done);
  c.mov(eax, dword[ebp - 0x24]);
  c.mov(dword[At(Game.LastAwardPcXp)], eax);
  c.AbsLast("the last award's character experience");
  c.mov(eax, dword[ebp - 0x14]);
  c.mov(dword[At(Game.LastAwardLevels)], eax);
  c.AbsLast("the last award's level count");
  c.jmp(exit, c.T_SHORT);
  c.L(reject);
  c.inc(dword[At(Game.AwardRejectCount)]);
  c.AbsLast("the rejection count");
  c.xor_(eax, eax);
  c.L(exit);
  c.pop(edi);
  c.pop(esi);
  c.pop(ebx);
  c.mov(esp, ebp);
  c.pop(ebp);
  c.ret(0x18);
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
  c.push(ebp);
  c.mov(ebp, esp);
  c.push(esi);
  c.mov(esi, ecx);
  c.fld(dword[ebp + 0xC]);
  c.fcomp(dword[At(Constants.Zero)]);  // D8 1D imm32
  c.AbsLast("0.0");
  c.StatusTest(0x41);  // experience <= 0.0, or unordered
  c.jnz(done, c.T_SHORT);
  c.mov(eax, dword[esi]);
  c.test(eax, eax);
  c.jz(done, c.T_SHORT);
  c.push(0);  // flag6
  c.push(1);  // flag5
  c.push(dword[ebp + 0x14]);
  c.push(dword[ebp + 0x10]);
  c.mov(edx, dword[ebp + 0xC]);
  c.push(edx);
  c.mov(eax, dword[ebp + 8]);
  c.push(eax);
  c.mov(ecx, esi);
  c.ExpectOffset(0x30);
  c.CallRel(layout.Sites.AwardSkillXp, "the award routine");  // E8 rel32
  c.L(done);
  c.pop(esi);
  c.pop(ebp);
  c.ret(0x10);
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
  c.push(ebx);
  c.push(esi);
  c.push(edi);
  c.test(eax, eax);
  c.jnz(atLeastOne, c.T_SHORT);
  c.inc(eax);
  c.L(atLeastOne);
  c.mov(esi, eax);
  c.ExpectOffset(0x0E);
  c.mov(ecx, dword[ecx + SkillsPtrOffset]);  // 8B 89 disp32: the skills object
  c.MaskLast(4, "the skills-pointer field offset");
  c.mov(edi, dword[esp + 0x10]);
  c.mov(ebx, ecx);
  c.lea(eax, dword[edi - 6]);
  c.cmp(eax, LastSkillId - FirstSkillId);
  c.ja(done, c.T_NEAR);
  c.mov(eax, dword[ebx]);
  c.test(eax, eax);
  c.jz(done, c.T_NEAR);
  c.push(ebp);
  c.lea(ecx, dword[edi + edi * 2]);
  c.lea(ebp, dword[eax + ecx * 4 - 0x40]);  // the record
  c.L(loop);
  c.fld(dword[ebp + 8]);
  c.fsub(dword[ebp + 4]);  // Threshold - Experience
  c.push(ecx);
  c.fstp(dword[esp]);
  c.pop(eax);
  c.xor_(edx, edx);
  c.cmp(esi, 1);
  c.setne(dl);
  c.push(edx);  // flag6: more rounds follow
  c.push(0);    // flag5
  c.push(0);
  c.push(0);
  c.push(eax);
  c.push(edi);
  c.mov(ecx, ebx);
  c.CallRel(layout.Sites.AwardSkillXp, "the award routine");
  c.dec(esi);
  c.jnz(loop, c.T_NEAR);
  c.pop(ebp);
  c.L(done);
  c.pop(edi);
  c.pop(esi);
  c.pop(ebx);
  c.ret(8);
  c.EndPattern(RaiseSkillLevelsLength);
  layout.Patterns[RaiseSkillLevelsPattern] = c.Pattern();
  return {c.Address(), c.End()};
}

// cdecl (StatId, float* out1, out2, out3, out4) -> AL: the skill's parameters from Game.Params.
Span WriteSkillParamsFn(const ModelLayout& layout) {
  CodeWriter c(layout.SkillParamsFn, layout.SkillParamsFn);
  Label none;
  c.mov(eax, dword[esp + 4]);
  c.sub(eax, FirstSkillId);
  c.cmp(eax, LastSkillId - FirstSkillId);
  c.ja(none, c.T_SHORT);
  c.lea(eax, dword[eax + eax * 4]);
  c.lea(eax, dword[eax * 4 + GlobalAddress(Game.Params)]);  // 20-byte entries
  c.cmp(dword[eax + offsetof(SkillParams, HasParams)], 0);
  c.je(none, c.T_SHORT);
  c.mov(ecx, dword[eax + offsetof(SkillParams, UseMult)]);
  c.mov(edx, dword[esp + 8]);  // out1
  c.mov(dword[edx], ecx);
  c.mov(ecx, dword[eax + offsetof(SkillParams, UseOffset)]);
  c.mov(edx, dword[esp + 0xC]);  // out2
  c.mov(dword[edx], ecx);
  c.mov(ecx, dword[eax + offsetof(SkillParams, ImproveMult)]);
  c.mov(edx, dword[esp + 0x10]);  // out3
  c.mov(dword[edx], ecx);
  c.mov(ecx, dword[eax + offsetof(SkillParams, ImproveOffset)]);
  c.mov(edx, dword[esp + 0x14]);  // out4
  c.mov(dword[edx], ecx);
  c.mov(al, 1);
  c.ret();
  c.L(none);
  c.xor_(eax, eax);
  c.ret();
  return {c.Address(), c.End()};
}

// cdecl (float level, float mult, float offset) -> float: mult * level + offset, or 0.0 for a
// level above the skill maximum, which the FLD at +0x07 loads.
Span WriteSkillThresholdFn(const ModelLayout& layout) {
  CodeWriter c(layout.SkillThresholdFn, layout.SkillThresholdFn);
  Label beyond;
  c.push(ebp);
  c.mov(ebp, esp);
  c.push(ecx);
  c.fld(dword[ebp + 8]);
  c.ExpectOffset(0x07);
  c.fld(dword[At(Game.SkillMaximum)]);  // D9 05 imm32: the skill maximum
  c.fcomp(st1);
  c.StatusTest(0x01);  // maximum below level, or unordered
  c.jnz(beyond, c.T_SHORT);
  c.fmul(dword[ebp + 0xC]);
  c.fadd(dword[ebp + 0x10]);
  c.fstp(dword[ebp - 4]);
  c.fld(dword[ebp - 4]);
  c.mov(esp, ebp);
  c.pop(ebp);
  c.ret();
  c.L(beyond);
  c.fstp(st0);
  c.fldz();
  c.mov(esp, ebp);
  c.pop(ebp);
  c.ret();
  return {c.Address(), c.End()};
}

// cdecl (float level) -> float: level * Game.PcXpPerSkillLevel.
Span WritePcXpFn(const ModelLayout& layout) {
  CodeWriter c(layout.PcXpFn, layout.PcXpFn);
  c.fld(dword[esp + 4]);
  c.fmul(dword[At(Game.PcXpPerSkillLevel)]);
  c.ret();
  return {c.Address(), c.End()};
}

// cdecl (StatId, float level, v3, v4): counts the event.
Span WriteSkillIncreaseEventFn(const ModelLayout& layout) {
  CodeWriter c(layout.SkillIncreaseEventFn, layout.SkillIncreaseEventFn);
  c.inc(dword[At(Game.SkillIncreaseEvents)]);
  c.ret();
  return {c.Address(), c.End()};
}

// cdecl (text, StatId, int level, float experience, levels): records the message.
Span WriteHudMessageFn(const ModelLayout& layout) {
  CodeWriter c(layout.HudMessageFn, layout.HudMessageFn);
  c.inc(dword[At(Game.HudMessages)]);
  c.mov(eax, dword[esp + 4]);
  c.mov(dword[At(Game.LastHudText)], eax);
  c.mov(eax, dword[esp + 0xC]);
  c.mov(dword[At(Game.LastHudLevel)], eax);
  c.ret();
  return {c.Address(), c.End()};
}

// cdecl (StatId, float level, SkillDataBlock*, v3, v4, levels, SkillsObject*): the award's closing
// step, recorded.
Span WriteClosingStepFn(const ModelLayout& layout) {
  CodeWriter c(layout.ClosingStepFn, layout.ClosingStepFn);
  c.inc(dword[At(Game.ClosingStepCount)]);
  c.mov(eax, dword[esp + 4]);
  c.mov(dword[At(Game.LastClosingSkill)], eax);
  c.mov(eax, dword[esp + 8]);
  c.mov(dword[At(Game.LastClosingLevel)], eax);
  c.mov(eax, dword[esp + 0x10]);
  c.mov(dword[At(Game.LastClosingValues[0])], eax);
  c.mov(eax, dword[esp + 0x14]);
  c.mov(dword[At(Game.LastClosingValues[1])], eax);
  c.mov(eax, dword[esp + 0x18]);
  c.mov(dword[At(Game.LastClosingLevels)], eax);
  c.mov(eax, dword[esp + 0x1C]);
  c.mov(dword[At(Game.LastClosingSkills)], eax);
  c.ret();
  return {c.Address(), c.End()};
}

}  // namespace modelgame
