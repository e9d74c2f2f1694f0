// InstallPatches when a write fails: the writes and values before it stay, nothing after it is
// made, one message, false.
#include <gtest/gtest.h>

#include <vector>

#include "patching/install_patches.h"
#include "tests/patching/exe_imports.h"
#include "tests/patching/install_case.h"

namespace patchingtest {
namespace {

// With every switch on, the writes in the order they are made, each with its block.
struct OrderedWrite {
  int number;
  int block;
};

std::vector<OrderedWrite> AllWritesInOrder(int perkWrite) {
  return {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 3}, {8, 4}, {9, 4}, {10, 4},
          {perkWrite, 5}, {13, 6}, {14, 7}, {15, 7}, {16, 8}, {17, 8}};
}

// The values that the blocks up to and including `block` read.
std::vector<GameValue> ValuesUpToBlock(int block) {
  const std::vector<GameValue> byBlock[9] = {
      {},
      {SkillParamsValue, SkillThresholdValue},
      {PlayerPtrValue, SkillsPtrValue},
      {PcXpValue},
      {PlayerPtrValue, GetterResumeValue, GetterOperandValue},
      {PerkCountValue},
      {PlayerPtrValue, GainSettingValue},
      {PlayerPtrValue, CarryGainValue},
      {PlayerPtrValue, GetterResumeValue, GetterOperandValue},
  };
  std::vector<GameValue> values;
  for (int b = 1; b <= block; ++b) values.insert(values.end(), byBlock[b].begin(), byBlock[b].end());
  return values;
}

// Installs with the n-th protection request refused; checks the result, the message, the
// requests made, the code area and the values.
void ExpectFailureAt(const LayoutCase& layoutCase, std::uint32_t switches, std::size_t refused,
                     const std::vector<int>& madeBefore, const std::vector<GameValue>& read) {
  const modelgame::ModelLayout layout = LayOutCase(layoutCase);
  const std::vector<PlannedWrite> planned = PlannedWrites(layout);
  Bytes expected = CodeArea();
  for (int number : madeBefore) Apply(expected, FindWrite(planned, number));
  SetSwitches(switches);
  bool result = true;
  std::size_t requests = 0;
  std::vector<BoxCall> messages;
  {
    ExeImports imports;
    ASSERT_TRUE(imports.Redirected());
    imports.RefuseCall(refused);
    result = drav::InstallPatches(layoutCase.GameVersion);
    requests = imports.ProtectCalls().size();
    messages = imports.Messages();
  }
  EXPECT_FALSE(result);
  EXPECT_EQ(requests, refused) << "no write after the refused one";
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, WriteFailedText);
  EXPECT_EQ(messages[0].Title, WriteFailedTitle);
  EXPECT_EQ(messages[0].Flags, ErrorBox);
  EXPECT_EQ(messages[0].Owner, nullptr);
  ExpectCodeArea(expected);
  const GameValues model = ModelValues(layout);
  GameValues values{};
  for (GameValue v : read) values[v] = model[v];
  ExpectGameValues(values, CurrentGameValues());
}

TEST(InstallFailure, EachWriteFailingInTurnWithEverySwitchOn) {
  const LayoutCase layouts[] = {{"newer form", 0x09200000, false, modelgame::PerkForm::Newer},
                                {"older form", 0x051A0000, false, modelgame::PerkForm::Older}};
  for (const LayoutCase& layoutCase : layouts) {
    SCOPED_TRACE(layoutCase.Name);
    const std::vector<OrderedWrite> order =
        AllWritesInOrder(layoutCase.Perk == modelgame::PerkForm::Newer ? 11 : 12);
    for (std::size_t k = 0; k < order.size(); ++k) {
      SCOPED_TRACE(::testing::Message() << "write " << order[k].number << " refused");
      std::vector<int> before;
      for (std::size_t i = 0; i < k; ++i) before.push_back(order[i].number);
      ExpectFailureAt(layoutCase, AllSwitches, k + 1, before, ValuesUpToBlock(order[k].block));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// Formula caps with the later blocks on: write 9 fails, write 8 (the JMP at the getter) stays,
// write 10 and blocks 5 to 8 are not made.
TEST(InstallFailure, Write9FailsAfterWrite8) {
  const LayoutCase layoutCase{"table", 0x09200000, false, modelgame::PerkForm::Newer};
  ExpectFailureAt(layoutCase, FormulaCaps | Perks | Health | CarryStamina | Enchanter, 2, {8},
                  {PlayerPtrValue, GetterResumeValue, GetterOperandValue});
}

// A failure in block 2 for the skill caps: block 1's writes stay, block 2's values were read.
TEST(InstallFailure, SecondBlockFailsAtItsJump) {
  const LayoutCase layoutCase{"scan", 0x09210000, true, modelgame::PerkForm::Newer};
  ExpectFailureAt(layoutCase, SkillCaps | Enchanter, 6, {1, 2, 3, 4, 5},
                  {SkillParamsValue, SkillThresholdValue, PlayerPtrValue, SkillsPtrValue});
}

}  // namespace
}  // namespace patchingtest
