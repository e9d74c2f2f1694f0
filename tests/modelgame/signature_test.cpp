// The signature table describes the model: every pattern matches the model's code at its site in
// every layout, once in the whole code section, and has the table's length and significant bytes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "modelgame/code_area.h"
#include "sites/signature_table.h"
#include "tests/modelgame/layouts.h"

namespace {

using modelgame::PerkForm;

// Compares the signature table with the code that the model lays out. One test checks the table
// alone, one matches each pattern at its site, one rebuilds the masks from the runs the model
// marks, and the last searches the executable's code section for further matches. Matches and
// LaidOut serve these tests: the first compares masked bytes, the second tells which of the two
// perk signatures a layout holds. The memory is read live, so a layout must be applied before its
// patterns are looked up.
struct TableFigures {
  std::uint32_t Length;
  std::uint32_t Significant;
};

// In the order of the table.
constexpr TableFigures Figures[drav::SignatureCount] = {
    {719, 535}, {25, 21}, {56, 48}, {90, 82}, {82, 50}, {120, 76},
    {27, 19},   {144, 100}, {155, 131}, {147, 137}, {7, 7}, {49, 44},
};

// The pattern itself is not masked here, so it must hold 0 wherever the mask does; any other value
// there could never match. The caller must make sure that Length bytes are readable from the
// address.
bool Matches(std::uint32_t address, const drav::Signature& signature) {
  const auto* memory = reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(address));
  for (std::uint32_t i = 0; i < signature.Length; ++i)
    if ((memory[i] & signature.Mask[i]) != signature.Pattern[i]) return false;
  return true;
}

// Only the two perk signatures depend on the form; the others are present in every layout.
bool LaidOut(std::size_t index, PerkForm perk) {
  if (index == drav::PerkAwardOldSignature) return perk == PerkForm::Older;
  if (index == drav::PerkAwardNewSignature) return perk == PerkForm::Newer;
  return true;
}

struct Section {
  std::uint32_t Start = 0;
  std::uint32_t Size = 0;
};

// The executable's ".text" section, from its own headers.
Section CodeSection() {
  const auto* image = reinterpret_cast<const std::uint8_t*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(image + dos->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  // The section is looked up by name, wherever it stands in the table.
  for (unsigned i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section)
    if (std::memcmp(section->Name, ".text\0\0\0", 8) == 0)
      return {nt->OptionalHeader.ImageBase + section->VirtualAddress, section->Misc.VirtualSize};
  // Without such a section both fields stay 0, which the caller has to test before it scans.
  return {};
}

TEST(SignatureTable, LengthsAndSignificantBytesAreTheTables) {
  for (std::size_t i = 0; i < drav::SignatureCount; ++i) {
    SCOPED_TRACE(i);
    const drav::Signature& signature = drav::SignatureTable[i];
    EXPECT_EQ(signature.Length, Figures[i].Length);
    std::uint32_t significant = 0;
    for (std::uint32_t b = 0; b < signature.Length; ++b) {
      // Masks work on whole bytes only. A partial mask would match in part but would not be
      // counted as significant below.
      EXPECT_TRUE(signature.Mask[b] == 0x00 || signature.Mask[b] == 0xFF) << "byte " << b;
      EXPECT_EQ(signature.Pattern[b] & ~signature.Mask[b], 0) << "byte " << b;
      significant += signature.Mask[b] == 0xFF;
    }
    EXPECT_EQ(significant, Figures[i].Significant);
  }
}

TEST(SignatureTable, EveryPatternMatchesTheModelAtItsSiteInEveryLayout) {
  for (const modeltest::LayoutCase& layoutCase : modeltest::AllLayouts()) {
    SCOPED_TRACE(layoutCase.Name);
    const modelgame::ModelLayout model = layoutCase.Apply();
    for (std::size_t i = 0; i < drav::SignatureCount; ++i) {
      // The absent perk form has Site 0, and matching there would read from address 0.
      if (!LaidOut(i, model.Perk)) continue;
      SCOPED_TRACE(i);
      ASSERT_EQ(model.Patterns[i].Length, drav::SignatureTable[i].Length);
      EXPECT_TRUE(Matches(model.Patterns[i].Site, drav::SignatureTable[i]));
    }
  }
}

TEST(SignatureTable, MasksAreTheRunsTheModelMarksAsAddressesDisplacementsAndOffsets) {
  // Neither form alone covers the table, since each leaves out the other's perk signature.
  for (PerkForm perk : {PerkForm::Newer, PerkForm::Older}) {
    const modelgame::ModelLayout model = modelgame::LayOutAt(modelgame::ScanLayoutSites(), perk);
    for (std::size_t i = 0; i < drav::SignatureCount; ++i) {
      if (!LaidOut(i, perk)) continue;
      SCOPED_TRACE(i);
      // Every byte counts as significant until a marked run clears it. The result must equal the
      // table's mask byte for byte, so a run that is missing, too long or shifted fails.
      std::vector<std::uint8_t> mask(model.Patterns[i].Length, 0xFF);
      for (const modelgame::MaskedRun& run : model.Patterns[i].Masked)
        std::fill_n(mask.begin() + run.Offset, run.Length, 0x00);
      // The sizes are asserted first because std::equal takes its length from the rebuilt mask
      // alone and would read past a shorter table mask.
      ASSERT_EQ(mask.size(), drav::SignatureTable[i].Length);
      EXPECT_TRUE(std::equal(mask.begin(), mask.end(), drav::SignatureTable[i].Mask));
    }
  }
}

// What the scan relies on: in the executable's whole code section (the model, GoogleTest, the
// run-time library), each pattern of the laid-out form occurs once, at its site, and the other
// perk form nowhere.
TEST(SignatureTable, EachPatternOccursOnlyAtItsSiteInTheWholeCodeSection) {
  const Section text = CodeSection();
  ASSERT_NE(text.Start, 0u);
  const std::vector<modeltest::LayoutCase> all = modeltest::AllLayouts();
  // AllLayouts appends the two scan layouts after the table versions, so size - 3 is the last
  // table version. The four are thus the first and last versions and both scan layouts.
  for (const modeltest::LayoutCase& layoutCase : {all.front(), all[all.size() - 3], all[all.size() - 2], all.back()}) {
    SCOPED_TRACE(layoutCase.Name);
    const modelgame::ModelLayout model = layoutCase.Apply();
    for (std::size_t i = 0; i < drav::SignatureCount; ++i) {
      SCOPED_TRACE(i);
      const drav::Signature& signature = drav::SignatureTable[i];
      std::vector<std::uint32_t> found;
      // The bound keeps the whole pattern inside the section, so no read goes past its end.
      for (std::uint32_t a = text.Start; a + signature.Length <= text.Start + text.Size; ++a)
        if ((modeltest::Read(a) & signature.Mask[0]) == signature.Pattern[0] && Matches(a, signature)) found.push_back(a);
      if (LaidOut(i, model.Perk)) {
        // Must be an ASSERT, since the next line reads found[0].
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], model.Patterns[i].Site);
      } else {
        EXPECT_TRUE(found.empty());
      }
    }
  }
}

}  // namespace
