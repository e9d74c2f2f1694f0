// The game's enchanting routines: an enchantment's magnitude and its charges, each from the
// player's Enchanting value through StatOwner operation 1.
#include "modelgame/game_data.h"
#include "modelgame/routines.h"

namespace modelgame {

using namespace Xbyak::util;
using Xbyak::Label;

namespace {

constexpr std::uint32_t EnchantMagnitudeLength = 155;
constexpr std::uint32_t EnchantChargesLength = 147;

}  // namespace

// cdecl (EnchantItem* item) -> float, the total cost. Reads the player's Enchanting at the site;
// EnchantMagnitudeFactorFn makes it the factor 1 + level * EnchantMagnitudePerLevel; each effect's
// magnitude is BaseMagnitude * factor, not below 0.0 and at most EnchantMaxMagnitude, and its cost
// Magnitude * BaseCost * EnchantCostMult.
Span WriteEnchantMagnitude(ModelLayout& layout) {
  const std::uint32_t site = layout.Sites.EnchantMagnitude;
  CodeWriter c(site - EnchantMagnitudePrefix, site);
  Label hasCount, loop, notBelow, notAbove, done;
  // [ebp-4] the factor, [ebp-8] a magnitude rounded to float
  c.push(ebp);  // 55
  c.mov(ebp, esp);  // 89 E5
  c.sub(esp, 8);  // 83 EC 08
  c.push(ebx);  // 53
  c.push(esi);  // 56
  c.mov(ebx, dword[ebp + 8]);  // 8B 5D 08
  c.ExpectOffset(0);
  c.mov(ecx, dword[At(Game.PlayerPtr)]);  // 8B 0D disp32: the player object
  c.AbsLast("the player-object cell");
  c.mov(eax, dword[ecx + StatOwnerOffset]);  // 8B 41 60
  c.add(ecx, StatOwnerOffset);  // 83 C1 60
  c.mov(eax, dword[eax + 4 * CurrentValueOp]);  // 8B 40 04
  c.ExpectOffset(0x0F);
  c.push(ebx);  // 53: the item, the next call's second argument
  c.push(EnchantingId);  // 6A 17
  c.call(eax);  // FF D0: StatOwner operation 1, the Enchanting value
  c.push(ecx);  // 51
  c.fstp(dword[esp]);  // D9 1C 24
  c.CallRel(layout.EnchantMagnitudeFactorFn, "the magnitude factor");  // E8 rel32
  c.add(esp, 8);  // 83 C4 08
  c.fstp(dword[ebp - 4]);  // D9 5D FC
  c.fldz();  // D9 EE
  c.fstp(dword[ebx + offsetof(EnchantItem, TotalCost)]);  // D9 5B 50
  c.mov(ecx, dword[ebx]);  // 8B 0B
  c.cmp(ecx, MaxEnchantEffects);  // 83 F9 04
  c.jbe(hasCount, c.T_SHORT);  // 76 rel8
  c.mov(ecx, MaxEnchantEffects);  // B9 04 00 00 00
  c.L(hasCount);
  c.lea(esi, dword[ebx + offsetof(EnchantItem, Effects)]);  // 8D 73 04
  c.cmp(ecx, 0);  // 83 F9 00
  c.je(done, c.T_SHORT);  // 74 rel8
  c.L(loop);
  c.fld(dword[esi]);  // D9 06
  c.fmul(dword[ebp - 4]);  // D8 4D FC
  c.fstp(dword[ebp - 8]);  // D9 5D F8
  c.fld(dword[ebp - 8]);  // D9 45 F8
  c.fldz();  // D9 EE
  c.fcomp(st1);  // D8 D9
  c.StatusTest(0x41);  // DF E0; F6 C4 41: 0.0 <= magnitude
  c.jnz(notBelow, c.T_SHORT);  // 75 rel8
  c.fstp(st0);  // DD D8
  c.fldz();  // D9 EE
  c.L(notBelow);
  c.fld(dword[At(Game.EnchantMaxMagnitude)]);  // D9 05 disp32
  c.AbsLast("the magnitude maximum");
  c.fcomp(st1);  // D8 D9
  c.StatusTest(0x01);  // DF E0; F6 C4 01: maximum below the magnitude
  c.jz(notAbove, c.T_SHORT);  // 74 rel8
  c.fstp(st0);  // DD D8
  c.fld(dword[At(Game.EnchantMaxMagnitude)]);  // D9 05 disp32
  c.AbsLast("the magnitude maximum");
  c.L(notAbove);
  c.fst(dword[esi + offsetof(EnchantEffect, Magnitude)]);  // D9 56 04
  c.fmul(dword[esi + offsetof(EnchantEffect, BaseCost)]);  // D8 4E 08
  c.fmul(dword[At(Game.EnchantCostMult)]);  // D8 0D disp32
  c.AbsLast("the cost multiplier");
  c.fstp(dword[ebp - 8]);  // D9 5D F8
  c.fld(dword[ebp - 8]);  // D9 45 F8
  c.fst(dword[esi + offsetof(EnchantEffect, Cost)]);  // D9 56 0C
  c.fadd(dword[ebx + offsetof(EnchantItem, TotalCost)]);  // D8 43 50
  c.fstp(dword[ebx + offsetof(EnchantItem, TotalCost)]);  // D9 5B 50
  c.add(esi, sizeof(EnchantEffect));  // 83 C6 10
  c.dec(ecx);  // 49
  c.jnz(loop, c.T_SHORT);  // 75 rel8
  c.L(done);
  c.inc(dword[At(Game.EnchantReads)]);  // FF 05 disp32
  c.AbsLast("the enchanting count");
  c.fld(dword[ebx + offsetof(EnchantItem, TotalCost)]);  // D9 43 50
  c.pop(esi);  // 5E
  c.pop(ebx);  // 5B
  c.leave();  // C9
  c.ret();  // C3
  c.EndPattern(EnchantMagnitudeLength);
  layout.Patterns[EnchantMagnitudePattern] = c.Pattern();
  return {c.Address(), c.End()};
}

// cdecl (EnchantItem* item) -> EAX charges. Reads the player's Enchanting at the site;
// EnchantChargesFn makes it BaseCharges * (1 + level * EnchantChargesPerLevel) * the soul factor,
// which is shared among the effects (one to four) and truncated toward zero, from 0 to
// MaxEnchantCharges; ChargeCost is the effects' cost over the charges.
Span WriteEnchantCharges(ModelLayout& layout) {
  const std::uint32_t site = layout.Sites.EnchantCharges;
  CodeWriter c(site - EnchantChargesPrefix, site);
  Label atLeastOne, hasCount, notNegative, notAbove, costLoop, noCharges;
  // [ebp-4] the charges, [ebp-8] and [ebp-6] the control words, [ebp-0xC] the effect count
  c.push(ebp);  // 55
  c.mov(ebp, esp);  // 89 E5
  c.sub(esp, 0xC);  // 83 EC 0C
  c.push(ebx);  // 53
  c.mov(ebx, dword[ebp + 8]);  // 8B 5D 08
  c.ExpectOffset(0);
  c.mov(ecx, dword[At(Game.PlayerPtr)]);  // 8B 0D disp32: the player object
  c.AbsLast("the player-object cell");
  c.mov(eax, dword[ecx + StatOwnerOffset]);  // 8B 41 60
  c.MaskLast(1, "the StatOwner field offset");
  c.mov(eax, dword[eax + 4 * CurrentValueOp]);  // 8B 40 04
  c.MaskLast(1, "the virtual-table offset");
  c.ExpectOffset(0x0C);
  c.add(ecx, StatOwnerOffset);  // 83 C1 60: the StatOwner
  c.push(EnchantingId);  // 6A 17
  c.call(eax);  // FF D0: StatOwner operation 1, the Enchanting value
  c.push(ebx);  // 53
  c.push(ecx);  // 51
  c.fstp(dword[esp]);  // D9 1C 24
  c.CallRel(layout.EnchantChargesFn, "the charges formula");  // E8 rel32
  c.add(esp, 8);  // 83 C4 08
  c.mov(eax, dword[ebx]);  // 8B 03
  c.cmp(eax, 1);  // 83 F8 01
  c.jae(atLeastOne, c.T_SHORT);  // 73 rel8
  c.mov(eax, 1);  // B8 01 00 00 00
  c.L(atLeastOne);
  c.cmp(eax, MaxEnchantEffects);  // 83 F8 04
  c.jbe(hasCount, c.T_SHORT);  // 76 rel8
  c.mov(eax, MaxEnchantEffects);  // B8 04 00 00 00
  c.L(hasCount);
  c.mov(dword[ebp - 0xC], eax);  // 89 45 F4
  c.fild(dword[ebp - 0xC]);  // DB 45 F4
  c.fdivp();  // DE F9
  // Truncation toward zero: the rounding control set to chop for the one store.
  c.fnstcw(word[ebp - 8]);  // D9 7D F8
  c.movzx(eax, word[ebp - 8]);  // 0F B7 45 F8
  c.or_(eax, 0x0C00);  // 0D 00 0C 00 00
  c.mov(word[ebp - 6], ax);  // 66 89 45 FA
  c.fldcw(word[ebp - 6]);  // D9 6D FA
  c.fistp(dword[ebp - 4]);  // DB 5D FC
  c.fldcw(word[ebp - 8]);  // D9 6D F8
  c.mov(eax, dword[ebp - 4]);  // 8B 45 FC
  c.test(eax, eax);  // 85 C0
  c.jge(notNegative, c.T_SHORT);  // 7D rel8
  c.xor_(eax, eax);  // 31 C0
  c.L(notNegative);
  c.cmp(eax, MaxEnchantCharges);  // 3D FF 7F 00 00
  c.jbe(notAbove, c.T_SHORT);  // 76 rel8
  c.mov(eax, MaxEnchantCharges);  // B8 FF 7F 00 00
  c.L(notAbove);
  c.mov(dword[ebx + offsetof(EnchantItem, Charges)], eax);  // 89 43 48
  // The cost of one charge: the effects' costs over the charges, 0.0 without charges.
  c.fldz();  // D9 EE
  c.cmp(eax, 0);  // 83 F8 00
  c.je(noCharges, c.T_SHORT);  // 74 rel8
  c.push(esi);  // 56
  c.mov(ecx, dword[ebp - 0xC]);  // 8B 4D F4
  c.lea(esi, dword[ebx + offsetof(EnchantItem, Effects)]);  // 8D 73 04
  c.L(costLoop);
  c.fadd(dword[esi + offsetof(EnchantEffect, Cost)]);  // D8 46 0C
  c.add(esi, sizeof(EnchantEffect));  // 83 C6 10
  c.dec(ecx);  // 49
  c.jnz(costLoop, c.T_SHORT);  // 75 rel8
  c.pop(esi);  // 5E
  c.fidiv(dword[ebp - 4]);  // DA 75 FC
  c.L(noCharges);
  c.fstp(dword[ebx + offsetof(EnchantItem, ChargeCost)]);  // D9 5B 54
  c.mov(eax, dword[ebx + offsetof(EnchantItem, Charges)]);  // 8B 43 48
  c.pop(ebx);  // 5B
  c.leave();  // C9
  c.ret();  // C3
  c.EndPattern(EnchantChargesLength);
  layout.Patterns[EnchantChargesPattern] = c.Pattern();
  return {c.Address(), c.End()};
}

// cdecl (float level, EnchantItem*) -> float: 1 + level * EnchantMagnitudePerLevel; records the level.
Span WriteEnchantMagnitudeFactorFn(const ModelLayout& layout) {
  CodeWriter c(layout.EnchantMagnitudeFactorFn, layout.EnchantMagnitudeFactorFn);
  c.mov(eax, dword[esp + 4]);  // 8B 44 24 04
  c.mov(dword[At(Game.LastEnchantLevel)], eax);  // A3 disp32
  c.fld(dword[esp + 4]);  // D9 44 24 04
  c.fmul(dword[At(Game.EnchantMagnitudePerLevel)]);  // D8 0D disp32
  c.fld1();  // D9 E8
  c.faddp();  // DE C1
  c.ret();  // C3
  return {c.Address(), c.End()};
}

// cdecl (float level, EnchantItem*) -> float: BaseCharges * (1 + level * EnchantChargesPerLevel)
// * SoulFactors[SoulSize], 0.0 for a soul size above 5; records the level.
Span WriteEnchantChargesFn(const ModelLayout& layout) {
  CodeWriter c(layout.EnchantChargesFn, layout.EnchantChargesFn);
  Label noSoul;
  c.mov(eax, dword[esp + 4]);  // 8B 44 24 04
  c.mov(dword[At(Game.LastEnchantLevel)], eax);  // A3 disp32
  c.inc(dword[At(Game.EnchantReads)]);  // FF 05 disp32
  c.mov(edx, dword[esp + 8]);  // 8B 54 24 08
  c.mov(eax, dword[edx + offsetof(EnchantItem, SoulSize)]);  // 8B 42 4C
  c.cmp(eax, SoulSizeCount);  // 83 F8 06
  c.jae(noSoul, c.T_SHORT);  // 73 rel8
  c.fld(dword[esp + 4]);  // D9 44 24 04
  c.fmul(dword[At(Game.EnchantChargesPerLevel)]);  // D8 0D disp32
  c.fld1();  // D9 E8
  c.faddp();  // DE C1
  c.fmul(dword[edx + offsetof(EnchantItem, BaseCharges)]);  // D8 4A 44
  c.fmul(dword[eax * 4 + GlobalAddress(Game.SoulFactors)]);  // D8 0C 85 disp32
  c.ret();  // C3
  c.L(noSoul);
  c.fldz();  // D9 EE
  c.ret();  // C3
  return {c.Address(), c.End()};
}

}  // namespace modelgame
