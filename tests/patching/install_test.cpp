// InstallPatches on the model game: which places are written with which bytes, in which order,
// and which values are read, for switch combinations on every layout.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "patching/install_patches.h"
#include "tests/patching/exe_imports.h"
#include "tests/patching/install_case.h"

namespace patchingtest {
namespace {

// The write numbers used here run from 1 to 17, so -1 can mark the one entry that depends on the
// layout. RunCombination replaces it with PerkWrite(layout) before the lookup, which lets one
// table serve both perk forms.
constexpr int PerkWriteOfLayout = -1;  // 11 for the newer perk form, 12 for the older

// The order of writes counts, because RunCombination matches them one by one with the protection
// requests. The order of values does not: each is an index that fills one entry, so a repeated
// value would change nothing either.
struct Combination {
  const char* name;
  std::uint32_t switches;
  std::vector<int> writes;  // in the order they are made
  std::vector<GameValue> values;
};

const std::vector<GameValue> SkillXpValues = {PlayerPtrValue, SkillsPtrValue};
const std::vector<GameValue> GetterValues = {PlayerPtrValue, GetterResumeValue, GetterOperandValue};

// Takes a by value, so the shared lists above stay unchanged when a row extends them.
std::vector<GameValue> Join(std::vector<GameValue> a, const std::vector<GameValue>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<Combination>& Combinations() {
  // A row lists what its switches lead to, including blocks they need without naming them.
  // PC-level mults alone still expect writes 5 and 6 before 7, and enchanter caps alone expect the
  // getter values to be read although writes 8 to 10 are not made.
  static const std::vector<Combination> combinations = {
      {"all off", 0, {}, {}},
      {"skill caps alone: block 2 too", SkillCaps, {1, 2, 3, 4, 5, 6},
       Join({SkillParamsValue, SkillThresholdValue}, SkillXpValues)},
      {"gain mults alone: block 2", GainMults, {5, 6}, SkillXpValues},
      {"PC-level mults alone: blocks 2 and 3", PcLevelMults, {5, 6, 7}, Join(SkillXpValues, {PcXpValue})},
      {"gain and PC-level mults", GainMults | PcLevelMults, {5, 6, 7}, Join(SkillXpValues, {PcXpValue})},
      {"the three skill switches", SkillCaps | GainMults | PcLevelMults, {1, 2, 3, 4, 5, 6, 7},
       Join({SkillParamsValue, SkillThresholdValue, PcXpValue}, SkillXpValues)},
      {"formula caps", FormulaCaps, {8, 9, 10}, GetterValues},
      {"perks", Perks, {PerkWriteOfLayout}, {PerkCountValue}},
      {"health", Health, {13}, {PlayerPtrValue, GainSettingValue}},
      {"magicka", Magicka, {13}, {PlayerPtrValue, GainSettingValue}},
      {"stamina", Stamina, {13}, {PlayerPtrValue, GainSettingValue}},
      {"health and stamina", Health | Stamina, {13}, {PlayerPtrValue, GainSettingValue}},
      {"three attributes", Health | Magicka | Stamina, {13}, {PlayerPtrValue, GainSettingValue}},
      {"carry at health", CarryHealth, {14, 15}, {PlayerPtrValue, CarryGainValue}},
      {"carry at magicka", CarryMagicka, {14, 15}, {PlayerPtrValue, CarryGainValue}},
      {"carry at stamina", CarryStamina, {14, 15}, {PlayerPtrValue, CarryGainValue}},
      {"carry at magicka and stamina", CarryMagicka | CarryStamina, {14, 15}, {PlayerPtrValue, CarryGainValue}},
      {"three carry switches", CarryHealth | CarryMagicka | CarryStamina, {14, 15}, {PlayerPtrValue, CarryGainValue}},
      {"attribute and carry", Magicka | CarryHealth, {13, 14, 15}, {PlayerPtrValue, GainSettingValue, CarryGainValue}},
      {"enchanter caps alone: the getter stays", Enchanter, {16, 17}, GetterValues},
      {"formula and enchanter caps", FormulaCaps | Enchanter, {8, 9, 10, 16, 17}, GetterValues},
      {"perks and enchanter caps", Perks | Enchanter, {PerkWriteOfLayout, 16, 17}, Join(GetterValues, {PerkCountValue})},
      {"all twelve", AllSwitches, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, PerkWriteOfLayout, 13, 14, 15, 16, 17},
       {SkillParamsValue, SkillThresholdValue, PcXpValue, PlayerPtrValue, SkillsPtrValue, PerkCountValue,
        GainSettingValue, CarryGainValue, GetterResumeValue, GetterOperandValue}},
  };
  return combinations;
}

// The model holds the game's instructions where the writes of its perk form go.
void ExpectGameBytesAtThePlaces(const modelgame::ModelLayout& layout) {
  for (const PlannedWrite& write : PlannedWrites(layout)) {
    // Writes 11 and 12 belong to different perk forms, so only the one that fits this layout can
    // find its game bytes. The other is skipped, not treated as a failure.
    if (write.Number == 11 || write.Number == 12)
      if (write.Number != PerkWrite(layout)) continue;
    SCOPED_TRACE(write.Number);
    EXPECT_EQ(Bytes(Ptr(write.GameBytesAt), Ptr(write.GameBytesAt) + write.GameBytes.size()), write.GameBytes);
  }
}

void RunCombination(const LayoutCase& layoutCase, const Combination& combination) {
  // Laid out again for each combination: the snapshot below must hold the game's bytes and not the
  // patches of the combination before, or a missing write could go unnoticed.
  const modelgame::ModelLayout layout = LayOutCase(layoutCase);
  const std::vector<PlannedWrite> planned = PlannedWrites(layout);
  std::vector<const PlannedWrite*> writes;
  for (int number : combination.writes)
    writes.push_back(&FindWrite(planned, number == PerkWriteOfLayout ? PerkWrite(layout) : number));

  // The snapshot is taken before the install and the planned writes are applied to the copy. A
  // byte that no listed write covers must therefore still have its old value afterwards.
  Bytes expected = CodeArea();
  for (const PlannedWrite* write : writes) Apply(expected, *write);
  SetSwitches(combination.switches);
  bool result = false;
  std::vector<ProtectCall> calls;
  {
    // The object lives only in this block, around the install. The calls are copied out before it
    // is destroyed, because the checks below still need them.
    ExeImports imports;
    ASSERT_TRUE(imports.Redirected());
    result = drav::InstallPatches(layoutCase.GameVersion);
    calls = imports.ProtectCalls();
    EXPECT_TRUE(imports.Messages().empty());
  }
  EXPECT_TRUE(result);
  // One protection request per write, in the order of the writes, over exactly its bytes.
  ASSERT_EQ(calls.size(), writes.size());
  for (std::size_t i = 0; i < writes.size(); ++i) {
    EXPECT_EQ(calls[i].Address, writes[i]->Place) << "write " << writes[i]->Number;
    EXPECT_EQ(calls[i].Size, writes[i]->Written.size()) << "write " << writes[i]->Number;
  }
  // Exactly the places of the writes changed, nothing else in the area.
  ExpectCodeArea(expected);
  const GameValues model = ModelValues(layout);
  // Starts with every entry zero and fills in only the values this combination should read, so a
  // value that was read without need fails the comparison as well as one that was missed.
  GameValues values{};
  for (GameValue v : combination.values) values[v] = model[v];
  ExpectGameValues(values, CurrentGameValues());
}

TEST(Install, SwitchCombinationsOnEveryLayout) {
  for (const LayoutCase& layoutCase : AllLayouts()) {
    SCOPED_TRACE(Describe(layoutCase));
    ExpectGameBytesAtThePlaces(LayOutCase(layoutCase));
    for (const Combination& combination : Combinations()) {
      SCOPED_TRACE(combination.name);
      RunCombination(layoutCase, combination);
      // A failed ASSERT inside RunCombination leaves only that function, so the loop has to ask
      // for the failure itself.
      if (::testing::Test::HasFailure()) return;  // one failing case tells enough
    }
  }
}

// The limit itself still takes the older form (write 12), and one above it takes the newer (write
// 11). 0x80000000 and 0xFFFFFFFF check that the comparison is unsigned: as signed numbers they
// would be negative and fall below the limit.
TEST(Install, PerkFormByTheGameVersion) {
  struct Case {
    std::uint32_t version;
    int write;
  } cases[] = {{drav::PerkVariantLimit, 12}, {drav::PerkVariantLimit - 1, 12}, {0, 12},
               {drav::PerkVariantLimit + 1, 11}, {0x80000000, 11}, {0xFFFFFFFF, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // The model is built in the form that the version should select, so an install that picks the
    // other form leaves code that differs from the expected bytes.
    const LayoutCase layoutCase{"scan", c.version, true,
                                c.write == 11 ? modelgame::PerkForm::Newer : modelgame::PerkForm::Older};
    const modelgame::ModelLayout layout = LayOutCase(layoutCase);
    Bytes expected = CodeArea();
    Apply(expected, FindWrite(PlannedWrites(layout), c.write));
    SetSwitches(Perks);
    EXPECT_TRUE(drav::InstallPatches(c.version));
    ExpectCodeArea(expected);
    EXPECT_EQ(drav::PerkCountOffset, modelgame::PerkCountOffset);
  }
}

// The call targets are the next instruction's address plus the displacement, modulo 2^32.
TEST(Install, CallTargetsFromTheirDisplacements) {
  // The CALL is 5 bytes long at site+0x7B, so the next instruction is at site+0x80. A displacement
  // of -16 then gives site+0x70, and 0x10-(site+0x80) wraps round to the address 0x10.
  const LayoutCase layoutCase{"table", 0x09200000, false, modelgame::PerkForm::Newer};
  using SiteFn = std::uint32_t (*)(std::uint32_t site);
  // Both columns are functions because the site is known only once the model has been laid out.
  struct Case {
    const char* what;
    SiteFn displacement;  // of the CALL at AwardSkillXpSite+0x7B, by the site
    SiteFn expected;      // SkillParamsFn
  } cases[] = {
      {"-16", [](std::uint32_t) { return 0xFFFFFFF0u; }, [](std::uint32_t site) { return site + 0x70; }},
      {"0", [](std::uint32_t) { return 0u; }, [](std::uint32_t site) { return site + 0x80; }},
      {"wraps through address 0", [](std::uint32_t site) { return 0x10u - (site + 0x80); },
       [](std::uint32_t) { return 0x10u; }},
      {"largest forward", [](std::uint32_t) { return 0x7FFFFFFFu; },
       [](std::uint32_t site) { return site + 0x80 + 0x7FFFFFFF; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const modelgame::ModelLayout layout = LayOutCase(layoutCase);
    const std::uint32_t site = layout.Sites.AwardSkillXp;
    const std::uint32_t displacement = c.displacement(site);
    // Must come before the snapshot, so that the changed displacement belongs to the expected
    // bytes. It is copied bytewise because the address need not be aligned for a 32-bit store.
    std::memcpy(Ptr(site + 0x7C), &displacement, 4);
    Bytes expected = CodeArea();
    for (int number : {1, 2, 3, 4, 5, 6}) Apply(expected, FindWrite(PlannedWrites(layout), number));
    SetSwitches(SkillCaps);
    EXPECT_TRUE(drav::InstallPatches(layoutCase.GameVersion));
    EXPECT_EQ(drav::SkillParamsFn, c.expected(site));
    // Only the first call was redirected, so the second target must still be the one the layout
    // gives.
    EXPECT_EQ(drav::SkillThresholdFn, layout.SkillThresholdFn);
    ExpectCodeArea(expected);
  }
}

}  // namespace
}  // namespace patchingtest
