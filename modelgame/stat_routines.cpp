// The game's stat routines: the stat getter, the StatOwner operations, the formula clamp, the
// actor level and the Sneak test.
#include "modelgame/game_data.h"
#include "modelgame/routines.h"

namespace modelgame {

using namespace Xbyak::util;
using Xbyak::Label;

namespace {

constexpr std::uint32_t StatGetterLength = 49;
constexpr std::uint32_t FormulaClampLength = 90;
constexpr std::uint32_t ActorLevelLength = 7;
constexpr std::uint32_t SkillMaxTestLength = 82;

constexpr std::uint32_t BaseField = offsetof(StatOwner, Base);
constexpr std::uint32_t ModifierField = offsetof(StatOwner, Modifier);

}  // namespace

// Member of StatOwner (ECX): (StatId), ret 4 -> float: Base + Modifier + the bonus of the table
// that the first instruction loads into EAX (no bonus when the table pointer is null), 0.0 for an
// unknown stat. EAX still holds the table pointer and ECX the owner on return.
Span WriteStatGetter(ModelLayout& layout) {
  const std::uint32_t site = layout.Sites.StatGetter;
  CodeWriter c(site, site);
  Label none, noBonus;
  c.mov(eax, dword[At(Game.FormulaBonusTable)]);  // A1 disp32: the 5-byte first instruction
  c.AbsLast("the formula bonus table cell");
  c.mov(edx, dword[esp + 4]);  // 8B 54 24 04
  c.cmp(edx, StatCount);  // 83 FA 21
  c.jae(none, c.T_SHORT);  // 73 rel8
  c.fld(dword[ecx + edx * 4 + BaseField]);  // D9 44 91 04
  c.MaskLast(1, "the Base field offset");
  c.fadd(dword[ecx + edx * 4 + ModifierField]);  // D8 imm32 00 00
  c.cmp(eax, 0);  // 83 F8 00
  c.jz(noBonus, c.T_SHORT);  // 74 rel8
  c.fadd(dword[eax + edx * 4]);  // D8 04 90
  c.L(noBonus);
  c.push(edx);  // 52: rounds the value to float; ECX still holds the owner on return
  c.fstp(dword[esp]);  // D9 1C 24
  c.fld(dword[esp]);  // D9 04 24
  c.pop(edx);  // 5A
  c.ret(4);  // C2 04 00
  c.L(none);
  c.fldz();  // D9 EE
  c.ret(4);  // C2 04 00
  c.EndPattern(StatGetterLength);
  layout.Patterns[StatGetterPattern] = c.Pattern();
  return {c.Address(), c.End()};
}

// The StatOwner operations: members of StatOwner (ECX); no range checks, as the game's callers
// pass valid ids.

// Operation 0: (StatId, float value), ret 8.
Span WriteSetBaseValueOp(const ModelLayout& layout) {
  CodeWriter c(layout.StatOwnerOps[SetBaseValueOp], layout.StatOwnerOps[SetBaseValueOp]);
  c.mov(eax, dword[esp + 4]);  // 8B 44 24 04
  c.mov(edx, dword[esp + 8]);  // 8B 54 24 08
  c.mov(dword[ecx + eax * 4 + BaseField], edx);  // 89 54 81 04
  c.ret(8);  // C2 08 00
  return {c.Address(), c.End()};
}

// Operation 1: (StatId) -> Base + Modifier, ret 4.
Span WriteCurrentValueOp(const ModelLayout& layout) {
  CodeWriter c(layout.StatOwnerOps[CurrentValueOp], layout.StatOwnerOps[CurrentValueOp]);
  c.mov(eax, dword[esp + 4]);  // 8B 44 24 04
  c.fld(dword[ecx + eax * 4 + BaseField]);  // D9 44 81 04
  c.fadd(dword[ecx + eax * 4 + ModifierField]);  // D8 imm32 00 00
  c.ret(4);  // C2 04 00
  return {c.Address(), c.End()};
}

// Operation 2: (StatId, float delta), ret 8.
Span WriteModBaseValueOp(const ModelLayout& layout) {
  CodeWriter c(layout.StatOwnerOps[ModBaseValueOp], layout.StatOwnerOps[ModBaseValueOp]);
  c.mov(eax, dword[esp + 4]);  // 8B 44 24 04
  c.fld(dword[ecx + eax * 4 + BaseField]);  // D9 44 81 04
  c.fadd(dword[esp + 8]);  // D8 44 24 08
  c.fstp(dword[ecx + eax * 4 + BaseField]);  // D9 5C 81 04
  c.ret(8);  // C2 08 00
  return {c.Address(), c.End()};
}

// Operation 3: (StatId) -> Base, ret 4.
Span WriteBaseValueOp(const ModelLayout& layout) {
  CodeWriter c(layout.StatOwnerOps[BaseValueOp], layout.StatOwnerOps[BaseValueOp]);
  c.mov(eax, dword[esp + 4]);  // 8B 44 24 04
  c.fld(dword[ecx + eax * 4 + BaseField]);  // D9 44 81 04
  c.ret(4);  // C2 04 00
  return {c.Address(), c.End()};
}

// Member of StatOwner (ECX): (StatId), ret 4 -> float: the getter's value, and for a skill clamped:
// negative -> 0.0, at or above the limit that the FLD at +0x27 loads -> 100.0. A null owner reads 0.0.
Span WriteFormulaClamp(ModelLayout& layout) {
  const std::uint32_t site = layout.Sites.FormulaClamp;
  CodeWriter c(site, site);
  Label zero, below, done, exit;
  c.push(ebp);  // 55
  c.mov(ebp, esp);  // 89 E5
  c.sub(esp, 4);  // 83 EC 04
  c.push(esi);  // 56
  c.push(edi);  // 57
  c.mov(esi, ecx);  // 89 CE
  c.test(esi, esi);  // 85 F6
  c.je(zero, c.T_SHORT);  // 74 rel8
  c.cmp(dword[esi], 0);  // 83 3E 00: the owner's table of operations
  c.je(zero, c.T_SHORT);  // 74 rel8
  c.mov(edi, dword[ebp + 8]);  // 8B 7D 08
  c.push(edi);  // 57
  c.CallRel(layout.Sites.StatGetter, "the stat getter");  // E8 rel32
  c.fstp(dword[ebp - 4]);  // D9 5D FC
  c.lea(eax, dword[edi - 6]);  // 8D 47 FA
  c.cmp(eax, LastSkillId - FirstSkillId);  // 83 F8 11
  c.ja(done, c.T_SHORT);  // 77 rel8
  c.ExpectOffset(0x27);
  c.fld(dword[At(Game.FormulaLimit)]);  // D9 05 disp32: the clamp's limit
  c.AbsLast("the formula limit");
  c.fld(dword[ebp - 4]);  // D9 45 FC
  c.fcompp();  // DE D9
  c.StatusTest(0x01);  // DF E0; F6 C4 01: value below the limit, or unordered
  c.jnz(below, c.T_SHORT);  // 75 rel8
  c.mov(dword[ebp - 4], 0x42C80000);  // C7 45 FC 00 00 C8 42: 100.0
  c.jmp(done, c.T_SHORT);  // EB rel8
  c.L(below);
  c.mov(eax, dword[ebp - 4]);  // 8B 45 FC
  c.test(eax, eax);  // 85 C0
  c.jge(done, c.T_SHORT);  // 7D rel8
  c.and_(dword[ebp - 4], 0);  // 83 65 FC 00: a negative value (or -0.0) reads 0.0
  c.L(done);
  c.fld(dword[ebp - 4]);  // D9 45 FC
  c.L(exit);
  c.pop(edi);  // 5F
  c.pop(esi);  // 5E
  c.leave();  // C9
  c.ret(4);  // C2 04 00
  c.L(zero);
  c.fldz();  // D9 EE
  c.jmp(exit, c.T_SHORT);  // EB rel8
  c.EndPattern(FormulaClampLength);
  layout.Patterns[FormulaClampPattern] = c.Pattern();
  return {c.Address(), c.End()};
}

// Member of an actor (ECX): () -> AX: the actor's level; the upper half of EAX is left as it was.
Span WriteActorLevelFn(ModelLayout& layout) {
  const std::uint32_t site = layout.Sites.ActorLevel;
  CodeWriter c(site, site);
  c.mov(ax, word[ecx + ActorLevelOffset]);  // 66 imm32 00 00
  c.ret();  // C3
  c.EndPattern(ActorLevelLength);
  layout.Patterns[ActorLevelPattern] = c.Pattern();
  return {c.Address(), c.End()};
}

// cdecl (PlayerObject* actor) -> EAX: 1 when the actor's Sneak, as the stat getter gives it,
// equals K; then also counts it and sets bit 0 of the actor's flags. 0 for a null actor, in menu
// mode, with the test disabled, for an actor without skills, and for the excluded actor.
Span WriteSneakTest(ModelLayout& layout) {
  const std::uint32_t site = layout.Sites.SkillMaxTest;
  CodeWriter c(site - SneakTestPrefix, site);
  Label notEqual;
  c.push(ebx);  // 53
  c.push(ebp);  // 55
  c.push(esi);  // 56
  c.push(edi);  // 57
  c.mov(ebp, dword[esp + 0x14]);  // 8B 6C 24 14
  c.xor_(edi, edi);  // 31 FF
  c.ExpectOffset(0);
  c.inc(dword[At(Game.SneakTestRuns)]);  // FF 05 disp32
  c.AbsLast("the Sneak test count");
  c.test(ebp, ebp);  // 85 ED
  c.jz(notEqual, c.T_SHORT);  // 74 rel8
  c.cmp(byte[At(Game.InMenuMode)], 0);  // 80 3D disp32 00
  c.MaskDword(1, "address of the menu-mode flag");
  c.jne(notEqual, c.T_SHORT);  // 75 rel8
  c.mov(eax, dword[At(Game.SneakTestFlags)]);  // A1 disp32
  c.AbsLast("the Sneak test flags");
  c.test(al, 1);  // A8 01
  c.jz(notEqual, c.T_SHORT);  // 74 rel8
  c.mov(esi, dword[ebp + SkillsPtrOffset]);  // 8B B5 C4 02 00 00
  c.MaskLast(4, "the skills-pointer field offset");
  c.test(esi, esi);  // 85 F6
  c.jz(notEqual, c.T_SHORT);  // 74 rel8
  c.ExpectOffset(0x26);
  c.cmp(ebp, dword[At(Game.SneakExcludedActor)]);  // 3B 2D disp32
  c.AbsLast("the excluded actor");
  c.je(notEqual, c.T_SHORT);  // 74 rel8: to +0x56
  c.push(SneakId);  // 6A 0F
  c.lea(ecx, dword[ebp + StatOwnerOffset]);  // 8D 4D 60
  c.ExpectOffset(0x33);
  c.CallRel(layout.Sites.StatGetter, "the stat getter");  // E8 rel32
  c.ExpectOffset(0x38);
  c.fld(dword[At(Game.SneakMasteryValue)]);  // D9 05 disp32: K
  c.AbsLast("K");
  c.ExpectOffset(0x3E);
  c.fucompp();  // DA E9: K against the value, both popped
  c.ExpectOffset(0x40);
  c.fnstsw(ax);  // DF E0
  c.test(ah, 0x44);  // F6 C4 44
  c.jp(notEqual, c.T_SHORT);  // 7A rel8: to +0x56 unless equal
  c.inc(dword[At(Game.SneakMasteryCount)]);  // FF 05 disp32
  c.AbsLast("the Sneak mastery count");
  c.mov(edi, 1);  // BF 01 00 00 00
  c.EndPattern(SkillMaxTestLength);
  c.or_(byte[ebp + ActorFlagsOffset], 1);  // 80 4D 5C 01
  c.ExpectOffset(0x56);
  c.L(notEqual);
  c.mov(eax, edi);  // 89 F8
  c.pop(edi);  // 5F
  c.pop(esi);  // 5E
  c.pop(ebp);  // 5D
  c.pop(ebx);  // 5B
  c.ret();  // C3
  layout.Patterns[SkillMaxTestPattern] = c.Pattern();
  return {c.Address(), c.End()};
}

}  // namespace modelgame
