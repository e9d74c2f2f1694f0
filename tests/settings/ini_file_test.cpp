// The settings file's decoding and parsing: encodings, lines, trimming, comments, headers, sections.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/ini_file.h"
#include "tests/settings/fake_settings_host.h"

namespace drav {
namespace {

using testing::Bytes;
using testing::FakeSettingsHost;
using testing::Utf8;

// The stored lines of a section, or nothing when the file has no such section.
std::optional<std::vector<std::u16string>> Lines(const IniFile& file, std::u16string_view section) {
  // Section returns a null pointer for a missing section. That is kept apart from a section
  // without lines, which gives an empty list.
  const std::vector<IniLine>* lines = file.Section(section);
  if (lines == nullptr) return std::nullopt;
  std::vector<std::u16string> texts;
  for (const IniLine& line : *lines) texts.push_back(line.Text);
  return texts;
}

// Takes the first part by value, so appending to it leaves the shared Utf8Mark unchanged.
std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Writes code units one by one without looking at surrogate pairs, which lets a test produce an
// unpaired U+D800.
std::vector<std::uint8_t> Utf16Bytes(std::u16string_view text, bool bigEndian, bool mark = true) {
  std::vector<std::uint8_t> bytes;
  if (mark) bytes = bigEndian ? std::vector<std::uint8_t>{0xFE, 0xFF} : std::vector<std::uint8_t>{0xFF, 0xFE};
  for (char16_t c : text) {
    // For U+20AC the high byte is 0x20 and the low byte 0xAC, so big-endian writes 20 AC and
    // little-endian AC 20.
    const auto high = static_cast<std::uint8_t>(c >> 8), low = static_cast<std::uint8_t>(c & 0xFF);
    bytes.push_back(bigEndian ? high : low);
    bytes.push_back(bigEndian ? low : high);
  }
  return bytes;
}

const std::vector<std::uint8_t> Utf8Mark{0xEF, 0xBB, 0xBF};

// An empty Text is expected both for a file without content and for one with malformed UTF-8, as
// the decoder reports a fault in no other way.
struct EncodingCase {
  const char* Name;
  std::vector<std::uint8_t> Bytes;
  std::u16string Text;
  bool ThroughAnsi;  // whether the host's code page decodes it
};

TEST(DecodeSettingsText, ByteOrderMarksAndAnsi) {
  // Without a complete mark the bytes go through the code page, so C3 A9 becomes two characters.
  // After a UTF-8 mark a single fault empties the whole text, even when it follows a NUL. C0 80
  // would be U+0000 in two bytes, ED A0 80 the surrogate U+D800 and F4 90 80 80 the value
  // U+110000; all three are refused. UTF-16 is not checked in this way: unpaired surrogates stay,
  // and only an odd last byte is dropped.
  const std::vector<EncodingCase> cases{
      {"empty file", {}, u"", false},
      {"ANSI (the fake's Latin-1)", {'a', '=', 0xE9}, u"a=\u00E9", true},
      {"UTF-8 without mark is ANSI", {0xC3, 0xA9}, u"\u00C3\u00A9", true},
      {"a partial UTF-8 mark is ANSI", {0xEF, 0xBB, 'a'}, u"\u00EF\u00BBa", true},
      {"UTF-8 mark only", Utf8Mark, u"", false},
      {"UTF-8 two-byte", Concat(Utf8Mark, {'a', 0xC3, 0xA9}), u"a\u00E9", false},
      {"UTF-8 three-byte", Concat(Utf8Mark, {0xE2, 0x82, 0xAC}), u"\u20AC", false},
      {"UTF-8 four-byte becomes a surrogate pair", Concat(Utf8Mark, {0xF0, 0x9F, 0x98, 0x80}), u"\U0001F600", false},
      {"UTF-8 highest code point", Concat(Utf8Mark, {0xF4, 0x8F, 0xBF, 0xBF}), u"\U0010FFFF", false},
      {"UTF-8 NUL is kept for the parser", Concat(Utf8Mark, {'a', 0, 'b'}), std::u16string(u"a\0b", 3), false},
      {"UTF-8 truncated sequence", Concat(Utf8Mark, {'a', 0xC3}), u"", false},
      {"UTF-8 lone continuation", Concat(Utf8Mark, {'a', 0x80, 'b'}), u"", false},
      {"UTF-8 overlong two-byte", Concat(Utf8Mark, {0xC0, 0x80}), u"", false},
      {"UTF-8 overlong three-byte", Concat(Utf8Mark, {0xE0, 0x80, 0x80}), u"", false},
      {"UTF-8 overlong four-byte", Concat(Utf8Mark, {0xF0, 0x80, 0x80, 0x80}), u"", false},
      {"UTF-8 encoded surrogate", Concat(Utf8Mark, {0xED, 0xA0, 0x80}), u"", false},
      {"UTF-8 above U+10FFFF", Concat(Utf8Mark, {0xF4, 0x90, 0x80, 0x80}), u"", false},
      {"UTF-8 byte F5", Concat(Utf8Mark, {0xF5, 0x80, 0x80, 0x80}), u"", false},
      {"UTF-8 byte FF", Concat(Utf8Mark, {0xFF}), u"", false},
      {"UTF-8 fault after the NUL still empties the file", Concat(Utf8Mark, {'a', 0, 0xFF}), u"", false},
      {"UTF-8 missing continuation inside", Concat(Utf8Mark, {0xE2, 0x82, 'a'}), u"", false},
      {"UTF-16LE", Utf16Bytes(u"a=\u00E9\u20AC", false), u"a=\u00E9\u20AC", false},
      {"UTF-16BE", Utf16Bytes(u"a=\u00E9\u20AC", true), u"a=\u00E9\u20AC", false},
      {"UTF-16LE mark only", {0xFF, 0xFE}, u"", false},
      {"UTF-16LE odd last byte dropped", Concat(Utf16Bytes(u"ab", false), {'c'}), u"ab", false},
      {"UTF-16BE odd last byte dropped", Concat(Utf16Bytes(u"ab", true), {'c'}), u"ab", false},
      {"UTF-16 unpaired surrogate kept", Utf16Bytes(u"a\xD800z", false), u"a\xD800z", false},
      {"FE alone is ANSI", {0xFE}, u"\u00FE", true},
  };
  for (const EncodingCase& c : cases) {
    // A new host for each case, so that AnsiCalls counts this decoding alone.
    FakeSettingsHost host;
    EXPECT_EQ(Utf8(DecodeSettingsText(c.Bytes, host)), Utf8(c.Text)) << c.Name;
    EXPECT_EQ(host.AnsiCalls, c.ThroughAnsi ? 1 : 0) << c.Name;
  }
}

TEST(IniFile, Utf16FileReadsLikeTheSameAnsiText) {
  // The escape \xE9 ends before t because t is no hexadecimal digit; a letter from a to f there
  // would be read as part of it.
  const std::string ansi = "[General]\r\nbEnabled = 1\r\nk=\xE9t\xE9\r\n[Other]\nx=y";
  std::u16string text;  // Latin-1, the fake's code page
  // Without the cast a signed char would turn the byte E9 into U+FFE9 instead of U+00E9.
  for (char c : ansi) text.push_back(static_cast<unsigned char>(c));
  FakeSettingsHost host;
  const auto expected = Lines(IniFile::FromBytes(Bytes(ansi), host), u"General");
  // Must stop the test on failure, because the next line dereferences the optional.
  ASSERT_TRUE(expected);
  EXPECT_EQ(*expected, (std::vector<std::u16string>{u"bEnabled=1", u"k=\u00E9t\u00E9"}));
  for (bool bigEndian : {false, true}) {
    const IniFile file = IniFile::FromBytes(Utf16Bytes(text, bigEndian), host);
    EXPECT_EQ(Lines(file, u"General"), expected) << bigEndian;
    EXPECT_EQ(Lines(file, u"Other"), (std::vector<std::u16string>{u"x=y"})) << bigEndian;
  }
}

TEST(IniFile, MalformedUtf8FileHasNoSections) {
  FakeSettingsHost host;
  // The closing C3 starts a two-byte sequence that never ends, so the well-formed [General] before
  // it is lost as well.
  const IniFile file = IniFile::FromBytes(Concat(Utf8Mark, Bytes("[General]\nbEnabled=1\n\xC3")), host);
  EXPECT_EQ(file.Section(u"General"), nullptr);
  const IniFile good = IniFile::FromBytes(Concat(Utf8Mark, Bytes("[General]\nbEnabled=\xC3\xA9")), host);
  EXPECT_EQ(Lines(good, u"General"), (std::vector<std::u16string>{u"bEnabled=\u00E9"}));
}

struct ParseCase {
  const char* Name;
  std::u16string Text;
  std::u16string Section;
  std::optional<std::vector<std::u16string>> Expected;
};

TEST(IniFile, ParsingRules) {
  using L = std::vector<std::u16string>;
  // CR LF is one line end and LF CR two, but empty lines are not stored, so both give the same
  // list. A header needs ] as its last character after trimming; otherwise the line is stored in
  // the current section. The first section of a name wins: a repeated header still ends the
  // section before it, but its own lines are not found under that name. The entries with a NUL
  // pass an explicit length, as a string built from a plain literal would stop at the NUL.
  const std::vector<ParseCase> cases{
      {"LF", u"[S]\na=1\nb=2", u"S", L{u"a=1", u"b=2"}},
      {"CR", u"[S]\ra=1\rb=2\r", u"S", L{u"a=1", u"b=2"}},
      {"CR LF", u"[S]\r\na=1\r\nb=2\r\n", u"S", L{u"a=1", u"b=2"}},
      {"LF CR is two line ends", u"[S]\n\ra\n\rb", u"S", L{u"a", u"b"}},
      {"CR CR LF", u"[S]\r\r\na\r\r\nb", u"S", L{u"a", u"b"}},
      {"trimming of blanks, tabs and controls", u"[S]\n \t\x01 key \t=\t value \x1F\x0B", u"S", L{u"key=value"}},
      {"U+00A0 is not trimmed", u"[S]\n\u00A0a=1\u00A0", u"S", L{u"\u00A0a=1\u00A0"}},
      {"empty value", u"[S]\nk=\nk2 =  ", u"S", L{u"k=", u"k2="}},
      {"empty key", u"[S]\n = v", u"S", L{u"=v"}},
      {"value keeps later = and quotes", u"[S]\na = b = \"c\" ", u"S", L{u"a=b = \"c\""}},
      {"comment only at the start", u"[S]\n;a=1\n  ;b=2\nc=3 ; note\n#d=4", u"S", L{u"c=3 ; note", u"#d=4"}},
      {"bare lines stay", u"[S]\nbare\na=1\n  other bare  ", u"S", L{u"bare", u"a=1", u"other bare"}},
      {"header name trimmed", u"[  S \t]\na=1", u"S", L{u"a=1"}},
      {"header with blanks around", u"  [S]  \na=1", u"S", L{u"a=1"}},
      {"section names ignore letter case", u"[general]\na=1", u"GENERAL", L{u"a=1"}},
      {"empty section name", u"[]\na=1", u"", L{u"a=1"}},
      {"brackets inside a name", u"[a]b]\nk=1", u"a]b", L{u"k=1"}},
      {"text after ] is no header", u"[S]\na=1\n[T] ; main\nb=2", u"S", L{u"a=1", u"[T] ; main", u"b=2"}},
      {"no header line opens no section", u"[S]\n[T] ; main\nb=2", u"T", std::nullopt},
      {"a lone [ is a bare line", u"[S]\n[\n]", u"S", L{u"[", u"]"}},
      {"lines before the first header", u"a=1\nbare\n[S]\nb=2", u"S", L{u"b=2"}},
      {"header-like comment text before a header is dropped", u"[x ; y\na=1\n[S]", u"S", L{}},
      {"empty section", u"[S]\n[T]\na=1", u"S", L{}},
      {"missing section", u"[S]\na=1", u"T", std::nullopt},
      {"later section of the same name is not merged", u"[S]\na=1\n[T]\nt=1\n[s]\nb=2\n[U]\nu=1", u"S", L{u"a=1"}},
      {"section after a repeated one", u"[S]\na=1\n[S]\nb=2\n[U]\nu=1", u"U", L{u"u=1"}},
      {"repeated keys and their order stay", u"[S]\nk=1\nK=2\nk=3", u"S", L{u"k=1", u"K=2", u"k=3"}},
      {"NUL ends the text", std::u16string(u"[S]\na=1\nb=2\0\nc=3", 17), u"S", L{u"a=1", u"b=2"}},
      {"NUL inside a line", std::u16string(u"[S]\nab=12\0x", 11), u"S", L{u"ab=12"}},
      {"NUL before the section", std::u16string(u"\0[S]\na=1", 8), u"S", std::nullopt},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(Lines(IniFile::FromText(c.Text), c.Section), c.Expected) << c.Name;
}

TEST(IniFile, StoredLinesMarkTheirFirstEquals) {
  const IniFile file = IniFile::FromText(u"[S]\n key = a=b \nbare\n=v");
  const std::vector<IniLine>* lines = file.Section(u"S");
  // This and the size check end the test early, because the accesses below would otherwise go
  // through a null pointer or past the end.
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->size(), 3u);
  // Eq counts in the stored text key=a=b, where the first equals sign is at 3; in the untrimmed
  // line it was at 5.
  EXPECT_EQ((*lines)[0].Eq, 3u);
  EXPECT_EQ((*lines)[1].Eq, std::u16string::npos);
  // 0 is a valid position, that of an empty key, so a bare line can be told only by comparing with
  // npos.
  EXPECT_EQ((*lines)[2].Eq, 0u);
}

}  // namespace
}  // namespace drav
