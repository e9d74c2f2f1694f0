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
  c.push(ebp);
  c.mov(ebp, esp);
  c.sub(esp, 8);
  c.push(ebx);
  c.push(esi);
  c.mov(ebx, dword[ebp + 8]);
  c.ExpectOffset(0);
  c.mov(ecx, dword[At(Game.PlayerPtr)]);  // 8B 0D imm32: the player object
  c.AbsLast("the player-object cell");
  c.mov(eax, dword[ecx + StatOwnerOffset]);
  c.add(ecx, StatOwnerOffset);
  c.mov(eax, dword[eax + 4 * CurrentValueOp]);
  c.ExpectOffset(0x0F);
  c.push(ebx);            // 53: the item, the next call's second argument
  c.push(EnchantingId);   // 6A 17
  c.call(eax);            // FF D0: StatOwner operation 1, the Enchanting value
  c.push(ecx);
  c.fstp(dword[esp]);
  c.CallRel(layout.EnchantMagnitudeFactorFn, "the magnitude factor");
  c.add(esp, 8);
  c.fstp(dword[ebp - 4]);
  c.fldz();
  c.fstp(dword[ebx + offsetof(EnchantItem, TotalCost)]);
  c.mov(ecx, dword[ebx]);
  c.cmp(ecx, MaxEnchantEffects);
  c.jbe(hasCount, c.T_SHORT);
  c.mov(ecx, MaxEnchantEffects);
  c.L(hasCount);
  c.lea(esi, dword[ebx + offsetof(EnchantItem, Effects)]);
  c.cmp(ecx, 0);
  c.je(done, c.T_SHORT);
  c.L(loop);
  c.fld(dword[esi]);
  c.fmul(dword[ebp - 4]);
  c.fstp(dword[ebp - 8]);
  c.fld(dword[ebp - 8]);
  c.fldz();
  c.fcomp(st1);
  c.StatusTest(0x41);  // 0.0 <= magnitude
  c.jnz(notBelow, c.T_SHORT);
  c.fstp(st0);
  c.fldz();
  c.L(notBelow);
  c.fld(dword[At(Game.EnchantMaxMagnitude)]);
  c.AbsLast("the magnitude maximum");
  c.fcomp(st1);
  c.StatusTest(0x01);  // maximum below the magnitude
  c.jz(notAbove, c.T_SHORT);
  c.fstp(st0);
  c.fld(dword[At(Game.EnchantMaxMagnitude)]);
  c.AbsLast("the magnitude maximum");
  c.L(notAbove);
  c.fst(dword[esi + offsetof(EnchantEffect, Magnitude)]);
  c.fmul(dword[esi + offsetof(EnchantEffect, BaseCost)]);
  c.fmul(dword[At(Game.EnchantCostMult)]);
  c.AbsLast("the cost multiplier");
  c.fstp(dword[ebp - 8]);
  c.fld(dword[ebp - 8]);
  c.fst(dword[esi + offsetof(EnchantEffect, Cost)]);
  c.fadd(dword[ebx + offsetof(EnchantItem, TotalCost)]);
  c.fstp(dword[ebx + offsetof(EnchantItem, TotalCost)]);
  c.add(esi, sizeof(EnchantEffect));
  c.dec(ecx);
  c.jnz(loop, c.T_SHORT);
  c.L(done);
  c.inc(dword[At(Game.EnchantReads)]);
  c.AbsLast("the enchanting count");
  c.fld(dword[ebx + offsetof(EnchantItem, TotalCost)]);
  c.pop(esi);
  c.pop(ebx);
  c.leave();
  c.ret();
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
  c.push(ebp);
  c.mov(ebp, esp);
  c.sub(esp, 0xC);
  c.push(ebx);
  c.mov(ebx, dword[ebp + 8]);
  c.ExpectOffset(0);
  c.mov(ecx, dword[At(Game.PlayerPtr)]);  // 8B 0D imm32: the player object
  c.AbsLast("the player-object cell");
  c.mov(eax, dword[ecx + StatOwnerOffset]);
  c.MaskLast(1, "the StatOwner field offset");
  c.mov(eax, dword[eax + 4 * CurrentValueOp]);
  c.MaskLast(1, "the virtual-table offset");
  c.ExpectOffset(0x0C);
  c.add(ecx, StatOwnerOffset);  // 83 C1 60: the StatOwner
  c.push(EnchantingId);         // 6A 17
  c.call(eax);                  // FF D0: StatOwner operation 1, the Enchanting value
  c.push(ebx);
  c.push(ecx);
  c.fstp(dword[esp]);
  c.CallRel(layout.EnchantChargesFn, "the charges formula");
  c.add(esp, 8);
  c.mov(eax, dword[ebx]);
  c.cmp(eax, 1);
  c.jae(atLeastOne, c.T_SHORT);
  c.mov(eax, 1);
  c.L(atLeastOne);
  c.cmp(eax, MaxEnchantEffects);
  c.jbe(hasCount, c.T_SHORT);
  c.mov(eax, MaxEnchantEffects);
  c.L(hasCount);
  c.mov(dword[ebp - 0xC], eax);
  c.fild(dword[ebp - 0xC]);
  c.fdivp();
  // Truncation toward zero: the rounding control set to chop for the one store.
  c.fnstcw(word[ebp - 8]);
  c.movzx(eax, word[ebp - 8]);
  c.or_(eax, 0x0C00);
  c.mov(word[ebp - 6], ax);
  c.fldcw(word[ebp - 6]);
  c.fistp(dword[ebp - 4]);
  c.fldcw(word[ebp - 8]);
  c.mov(eax, dword[ebp - 4]);
  c.test(eax, eax);
  c.jge(notNegative, c.T_SHORT);
  c.xor_(eax, eax);
  c.L(notNegative);
  c.cmp(eax, MaxEnchantCharges);
  c.jbe(notAbove, c.T_SHORT);
  c.mov(eax, MaxEnchantCharges);
  c.L(notAbove);
  c.mov(dword[ebx + offsetof(EnchantItem, Charges)], eax);
  // The cost of one charge: the effects' costs over the charges, 0.0 without charges.
  c.fldz();
  c.cmp(eax, 0);
  c.je(noCharges, c.T_SHORT);
  c.push(esi);
  c.mov(ecx, dword[ebp - 0xC]);
  c.lea(esi, dword[ebx + offsetof(EnchantItem, Effects)]);
  c.L(costLoop);
  c.fadd(dword[esi + offsetof(EnchantEffect, Cost)]);
  c.add(esi, sizeof(EnchantEffect));
  c.dec(ecx);
  c.jnz(costLoop, c.T_SHORT);
  c.pop(esi);
  c.fidiv(dword[ebp - 4]);
  c.L(noCharges);
  c.fstp(dword[ebx + offsetof(EnchantItem, ChargeCost)]);
  c.mov(eax, dword[ebx + offsetof(EnchantItem, Charges)]);
  c.pop(ebx);
  c.leave();
  c.ret();
  c.EndPattern(EnchantChargesLength);
  layout.Patterns[EnchantChargesPattern] = c.Pattern();
  return {c.Address(), c.End()};
}

// cdecl (float level, EnchantItem*) -> float: 1 + level * EnchantMagnitudePerLevel; records the level.
Span WriteEnchantMagnitudeFactorFn(const ModelLayout& layout) {
  CodeWriter c(layout.EnchantMagnitudeFactorFn, layout.EnchantMagnitudeFactorFn);
  c.mov(eax, dword[esp + 4]);
  c.mov(dword[At(Game.LastEnchantLevel)], eax);
  c.fld(dword[esp + 4]);
  c.fmul(dword[At(Game.EnchantMagnitudePerLevel)]);
  c.fld1();
  c.faddp();
  c.ret();
  return {c.Address(), c.End()};
}

// cdecl (float level, EnchantItem*) -> float: BaseCharges * (1 + level * EnchantChargesPerLevel)
// * SoulFactors[SoulSize], 0.0 for a soul size above 5; records the level.
Span WriteEnchantChargesFn(const ModelLayout& layout) {
  CodeWriter c(layout.EnchantChargesFn, layout.EnchantChargesFn);
  Label noSoul;
  c.mov(eax, dword[esp + 4]);
  c.mov(dword[At(Game.LastEnchantLevel)], eax);
  c.inc(dword[At(Game.EnchantReads)]);
  c.mov(edx, dword[esp + 8]);
  c.mov(eax, dword[edx + offsetof(EnchantItem, SoulSize)]);
  c.cmp(eax, SoulSizeCount);
  c.jae(noSoul, c.T_SHORT);
  c.fld(dword[esp + 4]);
  c.fmul(dword[At(Game.EnchantChargesPerLevel)]);
  c.fld1();
  c.faddp();
  c.fmul(dword[edx + offsetof(EnchantItem, BaseCharges)]);
  c.fmul(dword[eax * 4 + GlobalAddress(Game.SoulFactors)]);
  c.ret();
  c.L(noSoul);
  c.fldz();
  c.ret();
  return {c.Address(), c.End()};
}

}  // namespace modelgame
