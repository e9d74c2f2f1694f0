// The eight installation blocks: values read out of the game's code first, then the writes.
#include "patching/install_patches.h"

#include <cstring>

#include "hooks/entry_points.h"
#include "patching/game_values.h"
#include "patching/patch_writer.h"
#include "patching/patch_constants.h"
#include "settings/settings_vars.h"
#include "sites/game_sites.h"

namespace drav {

namespace {

// A little-endian 32-bit word of the game's code.
std::uint32_t ReadWord(std::uint32_t address) {
  std::uint32_t word;
  std::memcpy(&word, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address)), sizeof word);
  return word;
}

// The target of the CALL rel32 at address: the next instruction's address plus rel32, mod 2^32.
std::uint32_t CallTarget(std::uint32_t callAddress) { return callAddress + 5 + ReadWord(callAddress + 1); }

bool SkillCapsBlock() {
  SkillParamsFn = CallTarget(AwardSkillXpSite + 0x7B);
  SkillThresholdFn = CallTarget(AwardSkillXpSite + 0x211);
  const std::uint32_t hook = EntryAddress(CurrentSkillCapHook);
  // Each CALL covers a 6-byte FLD DWORD [address] (D9 05 imm32) of the game's skill maximum.
  return WriteGameCall(AwardSkillXpSite + 0x3B, hook, 1) &&   // write 1
         WriteGameCall(AwardSkillXpSite + 0x13D, hook, 1) &&  // write 2
         WriteGameCall(AwardSkillXpSite + 0x259, hook, 1) &&  // write 3
         WriteGameCall(SkillThresholdFn + 0x07, hook, 1);     // write 4
}

bool SkillExperienceBlock() {
  PlayerPtrCell = ReadWord(LevelUpGainsSite + 0x46);
  SkillsPtrOffset = ReadWord(RaiseSkillLevelsSite + 0x10);
  return WriteGameCall(XpForwarderSite + 0x30, EntryAddress(AwardSkillXpHook), 0) &&  // write 5: over CALL rel32
         WriteGameJump(RaiseSkillLevelsSite, EntryAddress(RaiseSkillLevelsHook), 0);   // write 6: over the entry
}

bool CharacterExperienceBlock() {
  PcXpFn = CallTarget(AwardSkillXpSite + 0x226);
  return WriteGameCall(AwardSkillXpSite + 0x226, EntryAddress(CharacterXpHook), 0);  // write 7: over CALL rel32
}

bool FormulaCapsBlock() {
  PlayerPtrCell = ReadWord(LevelUpGainsSite + 0x46);
  GetterResume = StatGetterSite + 5;
  GetterOperandAddr = ReadWord(StatGetterSite + 0x01);  // of A1 imm32, before write 8 covers it
  const std::uint32_t limitAddress = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&FormulaLimitValue));
  return WriteGameJump(StatGetterSite, EntryAddress(FormulaCapGetterHook), 0) &&    // write 8: over MOV EAX,[imm32]
         WriteGameBytes(FormulaClampSite + 0x29, &limitAddress, sizeof limitAddress) &&  // write 9: FLD's operand
         WriteGameBytes(SkillMaxTestSite + 0x40, SkillMaxTestBytes, sizeof SkillMaxTestBytes);  // write 10
}

bool PerkPointsBlock(std::uint32_t gameVersion) {
  if (gameVersion > PerkVariantLimit) {
    PerkCountOffset = ReadWord(PerkAwardSite + 0x08);
    // write 11: over MOV BYTE [ECX+disp32],AL (88 81 disp32)
    return WriteGameCall(PerkAwardSite + 0x19, EntryAddress(PerkAwardStubNew), 1);
  }
  PerkCountOffset = ReadWord(PerkAwardSite + 0x6C);
  // write 12: over INC BYTE [EAX+disp32] (FE 80 disp32)
  return WriteGameCall(PerkAwardSite + 0x6A, EntryAddress(PerkAwardStubOld), 1);
}

bool AttributeGainsBlock() {
  PlayerPtrCell = ReadWord(LevelUpGainsSite + 0x46);
  GainSettingAddr = ReadWord(LevelUpGainsSite + 0x34);
  // write 13: over FILD DWORD [imm32] (DB 05 imm32)
  return WriteGameCall(LevelUpGainsSite + 0x32, EntryAddress(AttributeGainStub), 1);
}

bool CarryWeightBlock() {
  PlayerPtrCell = ReadWord(LevelUpGainsSite + 0x46);
  CarryGainSettingAddr = ReadWord(LevelUpGainsSite + 0x79);
  return WriteGameBytes(LevelUpGainsSite + 0x71, &CarryBranchByte, 1) &&  // write 14: JNE rel8 := 0
         WriteGameCall(LevelUpGainsSite + 0x78, EntryAddress(CarryWeightGainStub), 0);  // write 15: over MOV EAX,[imm32]
}

bool EnchantingCapsBlock() {
  PlayerPtrCell = ReadWord(LevelUpGainsSite + 0x46);
  GetterResume = StatGetterSite + 5;
  // With formula caps on, the getter's first instruction is already the JMP: its operand was read then.
  if (!bUseSkillFormulaCaps) GetterOperandAddr = ReadWord(StatGetterSite + 0x01);
  // write 16: over PUSH EBX; PUSH 0x17; CALL EAX (53 6A 17 FF D0)
  // write 17: over ADD ECX,0x60; PUSH 0x17; CALL EAX (83 C1 60 6A 17 FF D0)
  return WriteGameCall(EnchantMagnitudeSite + 0x0F, EntryAddress(EnchantMagnitudeStub), 0) &&
         WriteGameCall(EnchantChargesSite + 0x0C, EntryAddress(EnchantChargesStub), 2);
}

}  // namespace

bool InstallPatches(std::uint32_t gameVersion) {
  if (bUseSkillCaps && !SkillCapsBlock()) return false;
  if ((bUseSkillCaps || bUseSkillExpGainMults || bUsePCLevelSkillExpMults) && !SkillExperienceBlock()) return false;
  if (bUsePCLevelSkillExpMults && !CharacterExperienceBlock()) return false;
  if (bUseSkillFormulaCaps && !FormulaCapsBlock()) return false;
  if (bUsePerksAtLevelUp && !PerkPointsBlock(gameVersion)) return false;
  if ((bUseHealthAtLevelUp || bUseMagickaAtLevelUp || bUseStaminaAtLevelUp) && !AttributeGainsBlock()) return false;
  if ((bUseCarryWeightAtHealthLevelUp || bUseCarryWeightAtMagickaLevelUp || bUseCarryWeightAtStaminaLevelUp) &&
      !CarryWeightBlock())
    return false;
  if (bUseEnchanterCaps && !EnchantingCapsBlock()) return false;
  return true;
}

}  // namespace drav
