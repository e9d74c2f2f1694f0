// Key readers: found, missing, invalid and out-of-range values, and the invalid-value message.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "settings/conversions.h"
#include "settings/ini_file.h"
#include "settings/key_readers.h"
#include "settings/messages.h"
#include "settings/read_context.h"
#include "tests/settings/fake_settings_host.h"

namespace drav {
namespace {

using testing::FakeSettingsHost;
using testing::RecordedMessage;
using testing::Utf8;

// A context over "[S]" followed by one line per entry.
class KeyReaders : public ::testing::Test {
 protected:
  // These tests call the key readers directly, without ReadSettings, so the fixture has to set the
  // conversion settings itself. The float cases depend on "." as the decimal separator and the
  // boolean cases on the words True and False.
  void SetUp() override { SetConversionSettings(); }

  // Replaces the file and selects its section in the one shared context, so the returned reference
  // is to ctx_ and the next call changes what it reads. Recorded messages are left alone, so loops
  // clear them before each case.
  ReadContext& Section(const std::u16string& lines) {
    ctx_.File = IniFile::FromText(u"[S]\n" + lines);
    ctx_.Select(u"S");
    return ctx_;
  }
  std::vector<std::u16string> Texts() const { return host_.Texts(); }

  FakeSettingsHost host_;
  // Declared after host_ because members are initialized in declaration order and the context is
  // built from the host.
  ReadContext ctx_{host_, IniFile{}, SectionBuffer{}};
};

std::u16string Invalid(std::u16string_view value, std::u16string_view key) {
  return std::u16string(value) + u" is not a valid value for " + std::u16string(key) + u".";
}

TEST_F(KeyReaders, IntegerRangeAndSyntax) {
  struct Case {
    std::u16string Value;
    std::int32_t Expected;
    bool Reported;
  };
  // Accepted values run from 0 to 10000, in decimal or in hexadecimal marked by $ or 0x: 0x2710 is
  // 10000 and passes, $2711 is 10001 and gives the default 42. 2147483648 is one more than a
  // 32-bit signed integer holds. Text after a semicolon belongs to the value, so "1 ; note" is
  // invalid.
  const std::vector<Case> cases{
      {u"0", 0, false},          {u"10000", 10000, false}, {u"3", 3, false},       {u"$3", 3, false},
      {u"0x2710", 10000, false}, {u"+03", 3, false},       {u"10001", 42, true},   {u"-1", 42, true},
      {u"$FFFFFFFF", 42, true},  {u"$2711", 42, true},     {u"3.0", 42, true},     {u"", 42, true},
      {u"2147483648", 42, true}, {u"1 ; note", 42, true},  {u"-0", 0, false},
  };
  for (const Case& c : cases) {
    host_.Messages.clear();
    ReadContext& ctx = Section(u"iKey = " + c.Value + u"\n");
    EXPECT_EQ(ReadIntKey(ctx, u"iKey", 42), c.Expected) << Utf8(c.Value);
    const std::vector<std::u16string> expected =
        c.Reported ? std::vector<std::u16string>{Invalid(c.Value, u"iKey")} : std::vector<std::u16string>{};
    EXPECT_EQ(Texts(), expected) << Utf8(c.Value);
  }
}

TEST_F(KeyReaders, FloatRangeOnTheRoundedValue) {
  struct Case {
    std::u16string Value;
    float Expected;
    bool Reported;
  };
  // The range check sees the float, not the text. Near 10000 floats lie about 0.00098 apart, so
  // 10000.0004 rounds down to 10000 and passes, while 10000.0005 rounds up to the next float and
  // is rejected. 1e-50 underflows to an accepted 0, but 1e39 exceeds the largest float.
  const std::vector<Case> cases{
      {u"0", 0.0f, false},          {u"10000", 10000.0f, false},  {u"10000.0004", 10000.0f, false},
      {u"10000.0005", 1.0f, true},  {u"1,5", 1.0f, true},         {u"1e3", 1000.0f, false},
      {u"0.25", 0.25f, false},      {u"-0.0001", 1.0f, true},     {u".", 0.0f, false},
      {u"1e-50", 0.0f, false},      {u"1e39", 1.0f, true},        {u"", 1.0f, true},
      {u"nan", 1.0f, true},         {u"2.5 ", 2.5f, false},  // the stored value is trimmed
  };
  for (const Case& c : cases) {
    host_.Messages.clear();
    ReadContext& ctx = Section(u"fKey=" + c.Value + u"\n");
    EXPECT_EQ(ReadFloatKey(ctx, u"fKey", 1.0f), c.Expected) << Utf8(c.Value);
    EXPECT_EQ(host_.Messages.size(), c.Reported ? 1u : 0u) << Utf8(c.Value);
  }
}

TEST_F(KeyReaders, BooleanValuesAndDefaults) {
  struct Case {
    std::u16string Value;
    bool Default;
    std::uint8_t Expected;
    bool Reported;
  };
  // Each valid case has a default opposite to its expected result, so a reader that just returned
  // the default would fail. Any non-zero number gives 1, and an empty value is reported, unlike a
  // missing key.
  const std::vector<Case> cases{
      {u"1", false, 1, false},   {u"2", false, 1, false},   {u"-1", false, 1, false}, {u"0.5", false, 1, false},
      {u"true", false, 1, false}, {u"TRUE", false, 1, false}, {u"0", true, 0, false},  {u"0.0", true, 0, false},
      {u".", true, 0, false},    {u"False", true, 0, false}, {u"yes", false, 0, true}, {u"on", true, 1, true},
      {u"", false, 0, true},     {u"", true, 1, true},      {u"1 ; on", false, 0, true},
  };
  for (const Case& c : cases) {
    host_.Messages.clear();
    ReadContext& ctx = Section(u"bKey=" + c.Value + u"\n");
    EXPECT_EQ(ReadBoolKey(ctx, u"bKey", c.Default), c.Expected) << Utf8(c.Value);
    EXPECT_EQ(host_.Messages.size(), c.Reported ? 1u : 0u) << Utf8(c.Value);
  }
}

TEST_F(KeyReaders, InvalidValueMessage) {
  ReadContext& ctx = Section(u"IKEY =   not a number  \nbEmpty=\n");
  EXPECT_EQ(ReadIntKey(ctx, u"iKey", 7), 7);
  EXPECT_EQ(ReadBoolKey(ctx, u"bempty", true), 1);
  // The stored value text, and the caller's spelling of the key; the empty value leaves the text's start.
  const std::vector<RecordedMessage> expected{
      {u"not a number is not a valid value for iKey.", TitlePluginError, MB_ICONERROR_FLAG},
      {u" is not a valid value for bempty.", u"Error: Skyrim Wendrell Halvorn", 0x10},
  };
  EXPECT_EQ(host_.Messages, expected);
}

TEST_F(KeyReaders, MissingKeysGiveTheDefaultSilently) {
  // A key name without "=" counts as missing, not as an empty value, so no message appears.
  ReadContext& ctx = Section(u"iKey\nbKey\nfKey\nother=1\n");
  EXPECT_EQ(ReadIntKey(ctx, u"iKey", -5), -5);  // the default is not range-checked
  EXPECT_EQ(ReadFloatKey(ctx, u"fKey", 123456.0f), 123456.0f);
  EXPECT_EQ(ReadBoolKey(ctx, u"bKey", true), 1);
  EXPECT_EQ(ReadIntKey(ctx, u"absent", 9), 9);
  // The key "other" exists in [S], so getting 9 shows that selecting an absent section drops the
  // lines selected before.
  ctx.Select(u"NoSuchSection");
  EXPECT_EQ(ReadIntKey(ctx, u"other", 9), 9);
  EXPECT_TRUE(host_.Messages.empty());
}

TEST_F(KeyReaders, TheFirstLineOfAKeyCounts) {
  ReadContext& ctx = Section(u"iKey=5\nikey=bad\nbKey=bad\nBKEY=1\n");
  EXPECT_EQ(ReadIntKey(ctx, u"iKey", 0), 5);
  EXPECT_TRUE(host_.Messages.empty());  // the later invalid copy is never seen
  // The valid BKEY=1 further down is no fallback: key names match regardless of case, and the
  // first match decides even when its value is bad.
  EXPECT_EQ(ReadBoolKey(ctx, u"bKey", false), 0);
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{Invalid(u"bad", u"bKey")}));
}

// Nothing remembers that a key was already reported, so a caller that reads a key twice shows the
// message twice.
TEST_F(KeyReaders, EachReadOfAnInvalidKeyReportsAgain) {
  ReadContext& ctx = Section(u"iKey=x\n");
  ReadIntKey(ctx, u"iKey", 0);
  ReadIntKey(ctx, u"iKey", 0);
  EXPECT_EQ(host_.Messages.size(), 2u);
}

}  // namespace
}  // namespace drav
