// The model holds, in every layout, exactly the instructions that the plugin reads or overwrites.
#include <gtest/gtest.h>

#include <vector>

#include "modelgame/game_data.h"
#include "tests/modelgame/layouts.h"

namespace {

using modelgame::Game;
using modeltest::ToAddress;
using modeltest::Read;
using modeltest::Rel32Target;

// Lists the instructions the plugin depends on and checks them in the memory of every layout.
// PlacesOf turns a laid-out model into a list of addresses, opcode bytes and operands, and
// ExpectBytes compares each entry with what is there. A second test follows calls and short jumps
// to their targets, which the list does not cover. Both work on one layout at a time, since the
// next Apply overwrites the code that the addresses refer to.
struct Expected {
  const char* What;
  std::uint32_t Address;
  std::vector<std::uint8_t> Bytes;  // the instruction's opcode bytes, from Address
  std::uint32_t OperandOffset = 0;  // from Address; 0: no operand checked
  std::uint32_t Operand = 0;        // the 32-bit word there
};

// The byte checks do not stop at the first difference, so a failure shows the whole instruction.
// The operand is compared as one 32-bit word, and only if an offset is given: offset 0 is the
// opcode itself and can stand for none.
void ExpectBytes(const Expected& e, const std::string& layout) {
  SCOPED_TRACE(layout + ": " + e.What);
  for (std::size_t i = 0; i < e.Bytes.size(); ++i) {
    EXPECT_EQ(Read(e.Address + i), e.Bytes[i]) << "byte " << i;
  }
  if (e.OperandOffset != 0) {
    EXPECT_EQ(Read<std::uint32_t>(e.Address + e.OperandOffset), e.Operand);
  }
}

// Site addresses differ between layouts, so the list is built anew from each model. Operands are
// the addresses of fields in Game, or the offsets of members for instructions that go through a
// register.
std::vector<Expected> PlacesOf(const modelgame::ModelLayout& m) {
  const drav::SiteAddresses& s = m.Sites;
  // All four loads of the skill maximum, three in the award and one in the threshold routine, must
  // read this one field; otherwise a changed maximum would reach only some of them.
  const std::uint32_t maximum = ToAddress(&Game.SkillMaximum);
  const std::uint32_t player = ToAddress(&Game.PlayerPtr);
  // The operand offset depends on the encoding. D9 05 is opcode plus ModRM byte, so the address
  // follows at 2, while A1 has no ModRM byte and its address follows at 1. The CALL entries give
  // only E8, as their targets are tested separately.
  std::vector<Expected> places = {
      {"award: FLD [maximum] at +0x3B", s.AwardSkillXp + 0x3B, {0xD9, 0x05}, 2, maximum},
      {"award: FLD [maximum] at +0x13D", s.AwardSkillXp + 0x13D, {0xD9, 0x05}, 2, maximum},
      {"award: FLD [maximum] at +0x259", s.AwardSkillXp + 0x259, {0xD9, 0x05}, 2, maximum},
      {"award: CALL at +0x7B", s.AwardSkillXp + 0x7B, {0xE8}},
      {"award: CALL at +0x211", s.AwardSkillXp + 0x211, {0xE8}},
      {"award: CALL at +0x226", s.AwardSkillXp + 0x226, {0xE8}},
      {"award: RET 18h ends the routine", s.AwardSkillXp + 0x2CC, {0xC2, 0x18, 0x00}},
      {"threshold: FLD [maximum] at +0x07", m.SkillThresholdFn + 0x07, {0xD9, 0x05}, 2, maximum},
      {"forwarder: CALL at +0x30", s.XpForwarder + 0x30, {0xE8}},
      {"raise: MOV EAX,[ESP+8], 4 bytes", s.RaiseSkillLevels, {0x8B, 0x44, 0x24, 0x08, 0x53}},
      {"raise: MOV ECX,[ECX+disp32] at +0x0E", s.RaiseSkillLevels + 0x0E, {0x8B, 0x89}, 2,
       modelgame::SkillsPtrOffset},
      {"getter: MOV EAX,[address]", s.StatGetter, {0xA1}, 1, ToAddress(&Game.FormulaBonusTable)},
      {"clamp: FLD [limit] at +0x27", s.FormulaClamp + 0x27, {0xD9, 0x05}, 2, ToAddress(&Game.FormulaLimit)},
      {"Sneak test: CMP EBP,[global] at +0x26", s.SkillMaxTest + 0x26, {0x3B, 0x2D}, 2,
       ToAddress(&Game.SneakExcludedActor)},
      {"Sneak test: JE to +0x56, PUSH 15, LEA ECX,[EBP+0x60]", s.SkillMaxTest + 0x2C,
       {0x74, 0x28, 0x6A, 0x0F, 0x8D, 0x4D, 0x60, 0xE8}},
      {"Sneak test: FLD [K] at +0x38", s.SkillMaxTest + 0x38, {0xD9, 0x05}, 2, ToAddress(&Game.SneakMasteryValue)},
      {"Sneak test: FUCOMPP, FNSTSW AX, TEST AH,44h, JP to +0x56", s.SkillMaxTest + 0x3E,
       {0xDA, 0xE9, 0xDF, 0xE0, 0xF6, 0xC4, 0x44, 0x7A, 0x0F}},
      {"level-up: FILD [gain] at +0x32", s.LevelUpGains + 0x32, {0xDB, 0x05}, 2, ToAddress(&Game.AttributeGain)},
      {"level-up: MOV ECX,[player] at +0x44", s.LevelUpGains + 0x44, {0x8B, 0x0D}, 2, player},
      {"level-up: CMP [EDI+0Ch],26 before the JNE at +0x70", s.LevelUpGains + 0x6C, {0x83, 0x7F, 0x0C, 0x1A, 0x75}},
      {"level-up: MOV EAX,[carry gain] at +0x78", s.LevelUpGains + 0x78, {0xA1}, 1, ToAddress(&Game.CarryWeightGain)},
      {"magnitude: PUSH EBX, PUSH 17h, CALL EAX at +0x0F", s.EnchantMagnitude + 0x0F, {0x53, 0x6A, 0x17, 0xFF, 0xD0}},
      {"charges: ADD ECX,60h, PUSH 17h, CALL EAX at +0x0C", s.EnchantCharges + 0x0C,
       {0x83, 0xC1, 0x60, 0x6A, 0x17, 0xFF, 0xD0}},
      {"actor level: MOV AX,[ECX+1D6h]; RET", s.ActorLevel, {0x66, 0x8B, 0x81, 0xD6, 0x01, 0x00, 0x00, 0xC3}},
  };
  // The forms share one site field but not their code, so the offsets of one mean nothing in the
  // other.
  if (m.Perk == modelgame::PerkForm::Newer) {
    places.push_back({"newer perk: MOV ECX,[player]", s.PerkAward, {0x8B, 0x0D}, 2, player});
    // The load of the player pointer is six bytes long, which puts this one at +0x06. It and the
    // store at +0x19 must name the same member.
    places.push_back({"newer perk: MOV AL,[ECX+disp32] at +0x06", s.PerkAward + 0x06, {0x8A, 0x81}, 2,
                      modelgame::PerkCountOffset});
    places.push_back({"newer perk: MOV [ECX+disp32],AL at +0x19", s.PerkAward + 0x19, {0x88, 0x81}, 2,
                      modelgame::PerkCountOffset});
  } else {
    // This load has the five-byte A1 form, so the INC that uses EAX follows directly at +0x6A.
    places.push_back({"older perk: MOV EAX,[player] at +0x65", s.PerkAward + 0x65, {0xA1}, 1, player});
    places.push_back({"older perk: INC BYTE [EAX+disp32] at +0x6A", s.PerkAward + 0x6A, {0xFE, 0x80}, 2,
                      modelgame::PerkCountOffset});
  }
  return places;
}

TEST(SiteInstructions, EveryLayoutHoldsTheInstructionsThePluginReadsOrOverwrites) {
  for (const modeltest::LayoutCase& layoutCase : modeltest::AllLayouts()) {
    const modelgame::ModelLayout m = layoutCase.Apply();
    for (const Expected& e : PlacesOf(m)) ExpectBytes(e, layoutCase.Name);
  }
}

// Displacements count from the end of the jump or call. Those of short jumps are signed bytes,
// hence the casts. For the JNE at +0x70, a value above 0x0E puts the target beyond +0x80, past the
// load of the carry-weight gain at +0x78.
TEST(SiteInstructions, CallsAndJumpsLeadWhereThePluginExpects) {
  for (const modeltest::LayoutCase& layoutCase : modeltest::AllLayouts()) {
    SCOPED_TRACE(layoutCase.Name);
    const modelgame::ModelLayout m = layoutCase.Apply();
    const drav::SiteAddresses& s = m.Sites;
    EXPECT_EQ(Rel32Target(s.AwardSkillXp + 0x7B), m.SkillParamsFn);
    EXPECT_EQ(Rel32Target(s.AwardSkillXp + 0x211), m.SkillThresholdFn);
    EXPECT_EQ(Rel32Target(s.AwardSkillXp + 0x226), m.PcXpFn);
    EXPECT_EQ(Rel32Target(s.XpForwarder + 0x30), s.AwardSkillXp);
    // The CALL stands at +0x33 because the JE, PUSH and LEA from +0x2C on take 2 + 2 + 3 bytes.
    EXPECT_EQ(Rel32Target(s.SkillMaxTest + 0x33), s.StatGetter);
    // Both Sneak-test jumps land on +0x56, which is where the routine's "not equal" path begins.
    EXPECT_EQ(s.SkillMaxTest + 0x2E + static_cast<std::int8_t>(Read(s.SkillMaxTest + 0x2D)), s.SkillMaxTest + 0x56);
    // The JE's displacement 0x28 counts from +0x2E and the JP's 0x0F from +0x47; both sums are
    // 0x56.
    EXPECT_EQ(s.SkillMaxTest + 0x47 + static_cast<std::int8_t>(Read(s.SkillMaxTest + 0x46)), s.SkillMaxTest + 0x56);
    // The JNE at +0x70 skips the carry-weight step, which begins right after it at +0x72.
    EXPECT_GT(static_cast<std::int8_t>(Read(s.LevelUpGains + 0x71)), 0x0E);
    if (m.Perk == modelgame::PerkForm::Newer) {
      // The signed add of EDX sets the sign that the JS before the store tests; the JS skips it.
      EXPECT_EQ(Read(s.PerkAward + 0x0F), 0x01);  // ADD EBX,EDX
      EXPECT_EQ(Read(s.PerkAward + 0x11), 0x78);  // JS
      // The JS ends at +0x13, so a displacement of 0x0C leads to +0x1F. That is the end of the
      // six-byte store at +0x19, so a negative sum passes over the store and nothing more.
      EXPECT_EQ(s.PerkAward + 0x13 + Read(s.PerkAward + 0x12), s.PerkAward + 0x1F);
    }
  }
}

}  // namespace
