// The section buffer: selection, line access and the key look-up.
#include <gtest/gtest.h>

#include <string>

#include "settings/ini_file.h"
#include "settings/section_buffer.h"

namespace drav {
namespace {

// Checks how a section's lines are kept and how a key is looked up among them. One parsed text,
// never changed, serves the first three tests, and the last builds a large one of its own. Select
// fills the buffer from a section, and the line accessors and the look-up then answer for that
// selection until the next Select or Clear. Line numbers start at 0 after the section's header.
const IniFile File = IniFile::FromText(
    u"[A]\n"
    u"bEnabled\n"            // 0: bare line with a key's name
    u" BENABLED = true \n"   // 1
    u"bEnabled=x\n"          // 2: a later copy
    u"=nameless\n"           // 3
    u"Other=1=2\n"           // 4
    u"[B]\n"
    u"benabled=0\n"
    u"[A]\n"
    u"late=1\n");

TEST(SectionBuffer, LinesOfTheSelectedSection) {
  SectionBuffer buffer;
  EXPECT_EQ(buffer.Count(), 0u);
  EXPECT_EQ(buffer.IndexOfName(u"bEnabled"), -1);

  buffer.Select(File, u"a");
  ASSERT_EQ(buffer.Count(), 5u);
  EXPECT_EQ(buffer.Get(0), u"bEnabled");
  // A line without "=" still takes up an index, but yields neither a name nor a value.
  EXPECT_EQ(buffer.GetName(0), u"");
  EXPECT_EQ(buffer.GetValueFromIndex(0), u"");
  // Blanks around key and value are gone, while the key keeps its case.
  EXPECT_EQ(buffer.Get(1), u"BENABLED=true");
  EXPECT_EQ(buffer.GetName(1), u"BENABLED");
  EXPECT_EQ(buffer.GetValueFromIndex(1), u"true");
  EXPECT_EQ(buffer.GetName(3), u"");
  EXPECT_EQ(buffer.GetValueFromIndex(3), u"nameless");
  EXPECT_EQ(buffer.GetName(4), u"Other");
  // Only the first "=" splits the line, so the rest stays in the value.
  EXPECT_EQ(buffer.GetValueFromIndex(4), u"1=2");
}

TEST(SectionBuffer, IndexOfNameFindsTheFirstKeyLineIgnoringCase) {
  SectionBuffer buffer;
  buffer.Select(File, u"A");
  EXPECT_EQ(buffer.IndexOfName(u"bEnabled"), 1);  // not the bare line 0, not the copy at 2
  EXPECT_EQ(buffer.IndexOfName(u"benabled"), 1);
  EXPECT_EQ(buffer.IndexOfName(u"OTHER"), 4);
  EXPECT_EQ(buffer.IndexOfName(u"Other=1"), -1);
  EXPECT_EQ(buffer.IndexOfName(u"late"), -1);  // under the second [A]
  EXPECT_EQ(buffer.IndexOfName(u"bEnable"), -1);
  EXPECT_EQ(buffer.IndexOfName(u""), 3);
}

TEST(SectionBuffer, EachSelectionHasItsOwnIndex) {
  SectionBuffer buffer;
  buffer.Select(File, u"A");
  EXPECT_EQ(buffer.IndexOfName(u"Other"), 4);
  buffer.Select(File, u"B");
  EXPECT_EQ(buffer.Count(), 1u);
  // An index left over from [A] would still answer 4 here.
  EXPECT_EQ(buffer.IndexOfName(u"Other"), -1);
  EXPECT_EQ(buffer.IndexOfName(u"bEnabled"), 0);
  buffer.Select(File, u"missing");
  EXPECT_EQ(buffer.Count(), 0u);
  EXPECT_EQ(buffer.IndexOfName(u"bEnabled"), -1);
  buffer.Select(File, u"A");
  buffer.Clear();
  EXPECT_EQ(buffer.Count(), 0u);
  EXPECT_EQ(buffer.IndexOfName(u"bEnabled"), -1);
}

TEST(SectionBuffer, IndexOverManyKeys) {
  std::u16string text = u"[Big]\n";
  for (int i = 0; i < 10000; ++i) {
    const std::string n = std::to_string(i);
    text += std::u16string(n.begin(), n.end()) + u"=" + std::u16string(n.begin(), n.end()) + u"\n";
  }
  text += u"5=again\n";
  const IniFile big = IniFile::FromText(text);
  SectionBuffer buffer;
  buffer.Select(big, u"Big");
  ASSERT_EQ(buffer.Count(), 10001u);
  for (int i = 0; i < 10000; ++i) {
    const std::string n = std::to_string(i);
    ASSERT_EQ(buffer.IndexOfName(std::u16string(n.begin(), n.end())), i);
  }
  EXPECT_EQ(buffer.IndexOfName(u"10000"), -1);
}

}  // namespace
}  // namespace drav
