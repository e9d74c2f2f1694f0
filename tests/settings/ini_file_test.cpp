// The settings file's decoding and parsing: encodings, lines, trimming, comments, headers, sections.
#include <gtest/gtest.h>

#include "settings/ini_file.h"
#include "tests/settings/fake_settings_host.h"

namespace drav {
namespace {
TEST(IniFile, Placeholder) { EXPECT_EQ(IniFile::FromText(u"").Section(u"General"), nullptr); }
}  // namespace
}  // namespace drav
