// The code-section finder through the DLL, on forged images: which section table entry is the
// code section, where the headers are read from, and headers that cannot be read.
//
// What the DLL shows: a section over planted patterns loads (true, no message); one over empty
// memory is scanned and misses every site (false, the scan's message); no section, a start of 0
// or unreadable headers fail without a message.
#include <ostream>
#include <string>

#include "tests/sites/forged_image.h"
#include "tests/sites/planted_patterns.h"
#include "tests/sites/plugin_case.h"

namespace sitestest {
namespace {

// Loads the DLL against forged module headers and tells from the outcome which memory its finder
// took for the code section. The fixture holds one block with planted patterns and one of zeros; a
// test points section entries at either, and LoadAndSee reduces the load result and the host's
// messages to one of these values. A layout has to be set before the sections, because it moves
// the table and resets the count to 0. The image is reused within a test, so each step overwrites
// the headers of the one before.
enum class Seen { Loaded, ScanMessage, Silent };

// Gives failed comparisons a readable text. It has to stay in the namespace of Seen, where the
// test library's printing finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, Seen seen) {
  return out << (seen == Seen::Loaded ? "loaded" : seen == Seen::ScanMessage ? "scan message" : "silent false");
}

class CodeSectionCase : public PluginCase {
 protected:
  // The version is one that makes the load search for the section; a known version would skip the
  // finder, as the last test shows. The handle is passed on as a value, so a test that moves it
  // must report it again.
  CodeSectionCase() {
    planted.PlantAll(UnlistedNewerVersion);
    ReportImage(image.Handle());
  }

  Seen LoadAndSee() {
    const bool loaded = Load(UnlistedNewerVersion);
    if (loaded) {
      EXPECT_TRUE(host->Messages().empty());
      return Seen::Loaded;
    }
    if (host->Messages().empty()) return Seen::Silent;
    ExpectScanFailedMessage();
    return Seen::ScanMessage;
  }

  std::uint32_t PlantedStart() const { return planted.Address(0); }
  std::uint32_t EmptyStart() const { return empty.Address(0); }

  ForgedImage image;
  PlantedPatterns planted;
  // One page of zeros with a faulting page behind it, which is why sections that may be scanned
  // here are given a size of 4096.
  GuardedMemory empty{1};
};

constexpr std::uint32_t ImageBase = 0x10000000;  // neither the handle nor the section's address

TEST_F(CodeSectionCase, TheFirstEntryNamedDotTextExactly) {
  const std::uint32_t p = PlantedStart(), e = EmptyStart(), size = planted.Size();
  using S = ForgedImage::Section;
  struct Case {
    const char* what;
    std::initializer_list<S> sections;
    Seen seen;
  };
  // The first .text entry decides, even when it leads to empty memory and a later one would load.
  // The name with bytes after its NUL needs the explicit length of 8, or the string would end at
  // the NUL. ".textbss" fills all 8 bytes and leaves no NUL.
  const std::vector<Case> cases{
      {".text", {{".text", p, size}}, Seen::Loaded},
      {".text, bytes after its NUL", {{std::string_view(".text\0xy", 8), p, size}}, Seen::Loaded},
      {"after other sections", {{".rdata", e, size}, {".data", e, size}, {".text", p, size}}, Seen::Loaded},
      {"of two .text the first", {{".text", e, 4096}, {".text", p, size}}, Seen::ScanMessage},
      {"of two .text the first (other order)", {{".text", p, size}, {".text", e, 4096}}, Seen::Loaded},
      {".textbss is not .text", {{".textbss", p, size}}, Seen::Silent},
      {".textbss before .text", {{".textbss", e, 4096}, {".text", p, size}}, Seen::Loaded},
      {".TEXT", {{".TEXT", p, size}}, Seen::Silent},
      {".Text", {{".Text", p, size}}, Seen::Silent},
      {".tex", {{".tex", p, size}}, Seen::Silent},
      {".text1", {{".text1", p, size}}, Seen::Silent},
      {"text without the dot", {{"text", p, size}}, Seen::Silent},
      {"no section", {}, Seen::Silent},
  };
  for (const Case& c : cases) {
    // Only as many entries as the case lists are written. Entries left by a longer case stay in
    // memory, hidden by the new count.
    image.SetSections(ImageBase, c.sections);
    EXPECT_EQ(LoadAndSee(), c.seen) << c.what;
  }
}

TEST_F(CodeSectionCase, OnlyTheCountedEntriesAreVisited) {
  image.SetSections(ImageBase, {{".data", EmptyStart(), 4096}, {".text", PlantedStart(), planted.Size()}});
  // Lowers the count alone; the .text entry is still in the table behind it.
  image.SetSectionCount(1);
  EXPECT_EQ(LoadAndSee(), Seen::Silent);
  image.SetSectionCount(2);
  EXPECT_EQ(LoadAndSee(), Seen::Loaded);
}

TEST_F(CodeSectionCase, SectionTableFollowsTheOptionalHeaderOfItsStatedSize) {
  // A decoy .text where a standard-sized optional header would put the table.
  const std::uint16_t smallOptional = 0x40;
  image.SetLayout(0, ForgedImage::DefaultLfanew, ForgedImage::DefaultOptionalSize);
  image.SetSections(ImageBase, {{".text", EmptyStart(), 4096}});
  // The table moves from 0x80 + 0x18 + 0xE0 = 0x178 down to 0xD8. The new entry 0 ends at 0x100,
  // so the decoy at 0x178 survives.
  image.SetLayout(0, ForgedImage::DefaultLfanew, smallOptional);
  image.SetSections(ImageBase, {{".text", PlantedStart(), planted.Size()}});
  EXPECT_EQ(LoadAndSee(), Seen::Loaded);
}

TEST_F(CodeSectionCase, NegativeLfanewPutsTheNtHeadersBeforeTheHandle) {
  // The NT headers land at 0x1000 - 0x0F00 = 0x100, still inside the image.
  image.SetLayout(0x1000, -0x0F00, ForgedImage::DefaultOptionalSize);
  image.SetSections(ImageBase, {{".text", PlantedStart(), planted.Size()}});
  ReportImage(image.Handle());
  EXPECT_EQ(LoadAndSee(), Seen::Loaded);
}

TEST_F(CodeSectionCase, StartIsImageBasePlusVirtualAddressAndSizeTheVirtualSize) {
  // ImageBase + VirtualAddress wraps past 4 GiB onto the planted memory.
  image.SetSections(0xF0000000, {{".text", PlantedStart(), planted.Size()}});
  EXPECT_EQ(LoadAndSee(), Seen::Loaded);
  // A size that ends before the last planted pattern begins.
  const std::uint32_t lastPattern = PlantedPatterns::FirstOffset + PlantedPatterns::Spacing * 10;
  image.SetSections(ImageBase, {{".text", PlantedStart(), lastPattern}});
  EXPECT_EQ(LoadAndSee(), Seen::ScanMessage);
  image.SetSections(ImageBase, {{".text", PlantedStart(), lastPattern + 1}});
  EXPECT_EQ(LoadAndSee(), Seen::Loaded);
}

TEST_F(CodeSectionCase, StartOfZeroFailsSilentlyAndSizeOfZeroWithTheMessage) {
  // The entry stores 0xF0000000, which wraps to 0 when the base is added.
  image.SetSections(ImageBase, {{".text", 0, planted.Size()}});
  EXPECT_EQ(LoadAndSee(), Seen::Silent);
  image.SetSections(ImageBase, {{".text", 0, 0}});
  EXPECT_EQ(LoadAndSee(), Seen::Silent);
  image.SetSections(ImageBase, {{".text", PlantedStart(), 0}});
  EXPECT_EQ(LoadAndSee(), Seen::ScanMessage);
}

TEST_F(CodeSectionCase, UnreadableHeadersGiveStartZeroWithoutAFault) {
  const std::size_t faultingPage = ForgedImage::Pages * PageSize;
  struct Case {
    const char* what;
    std::size_t handleOffset;
    std::int32_t lfanew;
  };
  const std::vector<Case> cases{
      {"e_lfanew in the faulting page", faultingPage - 0x20, 0},
      {"NT headers in the faulting page", 0, static_cast<std::int32_t>(faultingPage)},
      {"NT headers far outside the image", 0, 0x7FFFFF00},
  };
  for (const Case& c : cases) {
    // In the first case e_lfanew lies at 0x1C in the faulting page, so writing the headers would
    // crash the test itself.
    if (c.handleOffset + 0x40 <= faultingPage) {
      image.SetLayout(c.handleOffset, ForgedImage::DefaultLfanew, ForgedImage::DefaultOptionalSize);
      image.SetSections(ImageBase, {{".text", PlantedStart(), planted.Size()}});
      // Overwrites e_lfanew directly. SetLayout would also write fields at the new NT header
      // offset, which is not writable in these cases.
      std::memcpy(image.Bytes() + c.handleOffset + 0x3C, &c.lfanew, 4);
    }
    ReportImage(reinterpret_cast<HMODULE>(image.Bytes() + c.handleOffset));
    EXPECT_EQ(LoadAndSee(), Seen::Silent) << c.what;
  }
  ReportImage(nullptr);
  EXPECT_EQ(LoadAndSee(), Seen::Silent) << "no module handle";
}

TEST_F(CodeSectionCase, SectionTableRunningIntoAFaultingPage) {
  // The Name of the table's entry 1 straddles the faulting page: a .text before it is found, one after is not.
  const std::size_t faultingPage = ForgedImage::Pages * PageSize;
  // Sized so that entry 0 is the last to fit: with 8192 readable bytes the table starts at 8148
  // and entry 1 at 8188, four bytes before the edge.
  const auto optional = static_cast<std::uint16_t>(faultingPage - 44 - ForgedImage::DefaultLfanew - 0x18);
  image.SetLayout(0, ForgedImage::DefaultLfanew, optional);
  ASSERT_EQ(image.TableOffset() + 40, faultingPage - 4);
  image.SetImageBase(ImageBase);
  image.SetSection(0, ".text", PlantedStart() - ImageBase, planted.Size());
  // Announces entries that cannot be written, which is why SetSections is not used here.
  image.SetSectionCount(3);
  EXPECT_EQ(LoadAndSee(), Seen::Loaded);
  // With no match in entry 0 the search has to go on to entry 1 and cannot read its name.
  image.SetSection(0, ".data", PlantedStart() - ImageBase, planted.Size());
  EXPECT_EQ(LoadAndSee(), Seen::Silent);
}

TEST_F(CodeSectionCase, KnownVersionNeverLooksForTheSection) {
  image.SetSections(ImageBase, {{".text", EmptyStart(), 4096}});
  // Succeeds although .text points at zeros, so nothing was scanned. The second load shows that
  // the call counter does work.
  EXPECT_TRUE(Load(0x09200000));
  EXPECT_TRUE(host->Messages().empty());
  EXPECT_EQ(moduleHandleCalls, 0);
  EXPECT_EQ(LoadAndSee(), Seen::ScanMessage);
  EXPECT_EQ(moduleHandleCalls, 1);
}

}  // namespace
}  // namespace sitestest
