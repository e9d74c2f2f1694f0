// The executable plays the game: its ".text" section holds the reserved area, and every layout
// puts the sites where it is asked to.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <stdexcept>

#include "modelgame/code_area.h"
#include "tests/modelgame/layouts.h"

namespace {

// Checks the ground that the model stands on. The first test compares the running executable's PE
// headers with the bounds of the code area and with the site table. The second applies every
// layout and reads back what lies at its sites. The last two lay out one model over another and
// try layouts that must throw. All layouts share one area, so the addresses in a ModelLayout
// describe live code only until the next layout is made.
TEST(CodeArea, TheExecutablesTextSectionCoversTheAreaAndEverySiteTableAddress) {
  const auto* image = reinterpret_cast<const std::uint8_t*>(GetModuleHandleW(nullptr));
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(
      image + reinterpret_cast<const IMAGE_DOS_HEADER*>(image)->e_lfanew);
  EXPECT_EQ(nt->OptionalHeader.ImageBase, 0x00400000u);
  EXPECT_EQ(modeltest::ToAddress(image), 0x00400000u);
  const IMAGE_SECTION_HEADER* text = IMAGE_FIRST_SECTION(nt);
  // A section name fills eight bytes and is padded with zeros, so the whole field is compared. The
  // area's section must also be the first in the section table.
  ASSERT_EQ(std::memcmp(text->Name, ".text\0\0\0", 8), 0);
  const std::uint32_t start = nt->OptionalHeader.ImageBase + text->VirtualAddress;
  const std::uint32_t end = start + text->Misc.VirtualSize;
  EXPECT_LE(start, modelgame::CodeAreaBegin());
  EXPECT_GE(end, modelgame::CodeAreaEnd());
  // The area comes first: only the start-up code lies before it.
  EXPECT_LT(modelgame::CodeAreaBegin() - start, 0x2000u);
  EXPECT_LE(modelgame::CodeAreaBegin(), modelgame::RequiredAreaBegin);
  EXPECT_GE(modelgame::CodeAreaEnd(), modelgame::RequiredAreaEnd);
  for (const drav::SiteTableEntry& entry : drav::SiteTable) {
    // The sites are walked as an array from the first member, which relies on SiteAddresses being
    // eleven consecutive 32-bit words that begin with AwardSkillXp.
    const std::uint32_t* site = &entry.Sites.AwardSkillXp;
    for (int i = 0; i < 11; ++i) {
      EXPECT_GE(site[i], modelgame::RequiredAreaBegin + 0x1000);
      // A site marks only where a routine begins, so 0x1000 bytes must remain between it and the
      // end of the area.
      EXPECT_LE(site[i] + 0x1000, modelgame::RequiredAreaEnd);
    }
  }
}

TEST(Layout, SitesAndRoutinesLieWhereTheLayoutSays) {
  for (const modeltest::LayoutCase& layoutCase : modeltest::AllLayouts()) {
    SCOPED_TRACE(layoutCase.Name);
    const modelgame::ModelLayout model = layoutCase.Apply();
    EXPECT_EQ(std::memcmp(&model.Sites, &layoutCase.Sites, sizeof(model.Sites)), 0);
    EXPECT_EQ(model.Perk, layoutCase.Perk);
    // Each site begins with the instruction its signature begins with: code, not INT3 filler.
    const std::uint32_t* site = &model.Sites.AwardSkillXp;
    for (int i = 0; i < 11; ++i) EXPECT_NE(modeltest::Read(site[i]), 0xCC) << i;
    EXPECT_EQ(modeltest::Read(model.SneakTestRoutine), 0x53);  // PUSH EBX
    // The perk form that is not laid out has Site 0, so exactly one of the two patterns has an
    // address.
    EXPECT_EQ(model.Patterns[modelgame::PerkAwardOlderPattern].Site != 0, layoutCase.Perk == modelgame::PerkForm::Older);
    EXPECT_EQ(model.Patterns[modelgame::PerkAwardNewerPattern].Site != 0, layoutCase.Perk == modelgame::PerkForm::Newer);
  }
}

TEST(Layout, EachLayoutClearsTheAreaFirst) {
  const modelgame::ModelLayout first = modelgame::LayOut(0x09200000);
  // The scan layout uses other addresses, so the first layout's places must read as INT3 filler
  // again.
  modelgame::LayOutAt(modelgame::ScanLayoutSites(), modelgame::PerkForm::Newer);
  EXPECT_EQ(modeltest::Read(first.Sites.AwardSkillXp), 0xCC);
  EXPECT_EQ(modeltest::Read(first.SkillParamsFn), 0xCC);
  EXPECT_EQ(modeltest::Read(first.Sites.PerkAward), 0xCC);
}

TEST(Layout, RefusesUnknownVersionsOverlapsAndAddressesOutsideTheArea) {
  EXPECT_THROW(modelgame::LayOut(0x09210000), std::invalid_argument);
  drav::SiteAddresses overlapping = modelgame::ScanLayoutSites();
  // The award routine's last RET lies at +0x2CC, so a routine placed at +0x100 falls inside it.
  overlapping.RaiseSkillLevels = overlapping.AwardSkillXp + 0x100;
  EXPECT_THROW(modelgame::LayOutAt(overlapping, modelgame::PerkForm::Newer), std::logic_error);
  drav::SiteAddresses outside = modelgame::ScanLayoutSites();
  // The getter starts inside the area, but its code does not fit in the eight bytes left.
  outside.StatGetter = modelgame::RequiredAreaEnd - 8;
  EXPECT_THROW(modelgame::LayOutAt(outside, modelgame::PerkForm::Newer), std::logic_error);
}

}  // namespace
