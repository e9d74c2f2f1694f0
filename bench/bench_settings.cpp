// Times the full settings read of a maximal settings file against loading its bytes and cutting them into lines.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "settings/read_settings.h"
#include "settings/setting_names.h"
#include "settings/settings_host.h"
#include "settings/skill_table.h"

namespace {

using Clock = std::chrono::steady_clock;

// Odd, so the median is the 8th of 15 sorted times.
constexpr int Rounds = 15;
constexpr int FirstTableLevel = 2;
// Levels 2 to 10000 give each table 9999 lines.
constexpr int LastTableLevel = 10000;

// Serves one file from memory, decodes it as ASCII and counts the messages instead of showing them.
class InMemoryHost final : public drav::SettingsHost {
 public:
  explicit InMemoryHost(std::vector<std::uint8_t> file) : file_(std::move(file)) {}

  // The path is ignored and loading always succeeds. The bytes are copied on every call, so this
  // copy is part of the measured time.
  drav::FileLoadResult LoadFile(const std::u16string&, std::vector<std::uint8_t>& bytes) override {
    bytes = file_;
    return drav::FileLoadResult::Loaded;
  }
  // Widens each char by itself, which is right only below 0x80: a signed char above that would
  // become a code unit of the form 0xFFxx. MaximalFile writes nothing but ASCII.
  std::u16string AnsiToUtf16(std::string_view bytes) override {
    return std::u16string(bytes.begin(), bytes.end());
  }
  // main fails the run if this count is not zero, so a message can't go unnoticed.
  void ShowMessage(const std::u16string&, const std::u16string&, std::uint32_t) override { ++messages; }

  int messages = 0;

 private:
  std::vector<std::uint8_t> file_;
};

// Drops the upper half of each code unit, so it fits only ASCII names that end in a zero.
std::string Narrow(const char16_t* text) { return std::string(text, text + std::char_traits<char16_t>::length(text)); }

void Header(std::string& out, const std::string& section) { out += "[" + section + "]\r\n"; }

// Lines end in CR LF, which SplitLines must take as one break, not two.
void Key(std::string& out, const std::string& key, const std::string& value) { out += key + "=" + value + "\r\n"; }

// Every level of the settings' tables given a line: a file as large as the reader ever has to handle.
std::string MaximalFile() {
  namespace n = drav::names;
  std::string out;
  Header(out, Narrow(n::General));
  Key(out, Narrow(n::IniFileVersion), "3");
  Key(out, Narrow(n::Enabled), "1");
  Key(out, Narrow(n::AutoUpdate), "1");
  for (const char16_t* sw : {n::UseSkillFormulaCaps, n::UseSkillCaps, n::UseSkillExpGainMults,
                             n::UsePCLevelSkillExpMults, n::UsePerksAtLevelUp, n::UseHealthAtLevelUp,
                             n::UseMagickaAtLevelUp, n::UseStaminaAtLevelUp, n::UseCarryWeightAtHealthLevelUp,
                             n::UseCarryWeightAtMagickaLevelUp, n::UseCarryWeightAtStaminaLevelUp, n::UseEnchanterCaps})
    Key(out, Narrow(sw), "1");

  // Both cap sections use the same keys; only the section header tells them apart.
  for (const char16_t* caps : {n::SkillCaps, n::SkillFormulaCaps}) {
    Header(out, Narrow(caps));
    for (const drav::SkillRow& row : drav::SkillTable) Key(out, Narrow(n::CapKeyPrefix) + Narrow(row.Suffix), "250");
  }
  for (const char16_t* head : {n::SkillExpGainMults, n::PCLevelSkillExpMults}) {
    Header(out, Narrow(head));
    Key(out, Narrow(n::UsePCLevelNotBaseSkillLevel), "0");
    for (const drav::SkillRow& row : drav::SkillTable)
      Key(out, Narrow(n::BaseMultKeyPrefix) + Narrow(row.Suffix), "1.5");
    // Each skill has a table section of its own, named from the group's name, the separator and
    // the skill's suffix. These nested loops produce most of the file.
    for (const drav::SkillRow& row : drav::SkillTable) {
      Header(out, Narrow(head) + Narrow(n::SkillSectionSeparator) + Narrow(row.Suffix));
      // The values vary in length and in decimals: level 205 gives "5.5", level 250 gives "10.50".
      for (int level = FirstTableLevel; level <= LastTableLevel; ++level)
        Key(out, std::to_string(level), std::to_string(level % 40) + "." + std::to_string(level % 100));
    }
  }
  Header(out, Narrow(n::PerksAtLevelUp));
  // Mixes fractions with whole numbers from 0 to 4: level 3 gets "0.35", level 4 gets "4" and
  // level 10 gets "0".
  for (int level = FirstTableLevel; level <= LastTableLevel; ++level)
    Key(out, std::to_string(level), level % 3 == 0 ? "0.35" : std::to_string(level % 5));
  for (const char16_t* section : {n::HealthAtLevelUp, n::MagickaAtLevelUp, n::StaminaAtLevelUp,
                                  n::CarryWeightAtHealthLevelUp, n::CarryWeightAtMagickaLevelUp,
                                  n::CarryWeightAtStaminaLevelUp}) {
    Header(out, Narrow(section));
    for (int level = FirstTableLevel; level <= LastTableLevel; ++level)
      Key(out, std::to_string(level), std::to_string(level % 50));
  }
  Header(out, Narrow(n::EnchanterCaps));
  Key(out, Narrow(n::MaxEnchantingLevelForMagnitude), "199");
  Key(out, Narrow(n::MaxEnchantingLevelForCharges), "199");
  return out;
}

// The bare work: load the bytes, decode them, and cut the text into lines at CR, LF and CR LF.
std::size_t SplitLines(InMemoryHost& host) {
  std::vector<std::uint8_t> bytes;
  // Loads and decodes through the same host that ReadSettings is given, so both measurements use
  // the same loading and decoding code.
  host.LoadFile(u"", bytes);
  const std::u16string text =
      host.AnsiToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  // For "a\r\nb" the CR at 1 ends the line "a", the LF at 2 is skipped and start becomes 3. Two
  // breaks in a row produce an empty line, which counts.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.emplace_back(text, start, i - start);
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // Adds a last line that has no break. Text that ends in a break leaves start at the text's size,
  // so no empty line is added.
  if (start < text.size()) lines.emplace_back(text, start);
  return lines.size();
}

// Takes a copy to sort and needs at least one value.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The callable is copied, but the lambdas in main capture by reference, so their results still
// reach main's variables.
template <class Work>
double TimeMs(Work work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
  const std::string file = MaximalFile();
  InMemoryHost host(std::vector<std::uint8_t>(file.begin(), file.end()));

  std::size_t lineCount = 0;
  bool readOk = true;
  std::vector<double> readTimes;
  std::vector<double> splitTimes;
  // Interleaved rounds, so that both measurements see the same machine state.
  for (int round = 0; round < Rounds; ++round) {
    // ReadSettings stands left of the && so that it runs in every round. The other way round, one
    // failure would skip the later reads and the times would be those of an empty call.
    readTimes.push_back(TimeMs([&] { readOk = drav::ReadSettings(false, host, u"") && readOk; }));
    // Storing the count makes the split's result used; it is the same each round because the file
    // doesn't change.
    splitTimes.push_back(TimeMs([&] { lineCount = SplitLines(host); }));
  }
  const double read = Median(readTimes);
  const double split = Median(splitTimes);

  std::printf("file: %zu bytes, %zu lines\n", file.size(), lineCount);
  std::printf("read result: %s, messages: %d\n", readOk ? "true" : "false", host.messages);
  std::printf("full read: %.3f ms (median of %d)\n", read, Rounds);
  std::printf("line split: %.3f ms (median of %d)\n", split, Rounds);
  std::printf("ratio: %.2f\n", read / split);
  // One failed read or one message in any round makes the exit code 1, even though the times have
  // been printed.
  return readOk && host.messages == 0 ? 0 : 1;
}
