// The full read across every feature section: the order of their messages and the shipped settings file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "settings/settings_vars.h"
#include "tests/settings/feature_read_fixture.h"

namespace drav::testing {
namespace {

// Feeds whole settings texts to ReadSettings and compares the message boxes that result, in order.
// One test uses a text full of bad entries, the other the settings file shipped with the plugin,
// which must raise no message. Both go through Read of the fixture, which clears the recorded
// messages first and requires the read to succeed, so bad entries are reported without failing the
// read.
class FeatureOrder : public FeatureRead {};

TEST_F(FeatureOrder, MessagesComeInTheOrderOfReadingNotOfTheFile) {
  // Every switch on, one or two bad entries in every section, the sections in reverse reading order.
  Read("[EnchanterCaps]\niMaxEnchantingLevelForCharges=10001\niMaxEnchantingLevelForMagnitude=-1\n"
       "[CarryWeightAtStaminaLevelUp]\n7=x\n"
       "[CarryWeightAtMagickaLevelUp]\n6=x\n"
       "[CarryWeightAtHealthLevelUp]\n5=x\n"
       "[StaminaAtLevelUp]\n4=x\n"
       "[MagickaAtLevelUp]\n3=x\n"
       "[HealthAtLevelUp]\n2=x\n"
       "[PerksAtLevelUp]\n1=1\n"
       "[PCLevelSkillExpMults\\Block]\nblock\n"
       "[PCLevelSkillExpMults]\nfBlock=x\n"
       "[SkillExpGainMults\\Speech]\n1=-1\n"
       "[SkillExpGainMults\\Alteration]\n0=1\n"
       "[SkillExpGainMults]\nfSpeech=-1\nfAlteration=x\n"
       "[SkillFormulaCaps]\niArchery=10001\n"
       "[SkillCaps]\niSpeech=-1\niAlteration=x\n"
       "[General]\n"
       "iIniFileVersion=3.0\n"
       "bEnabled=1\n"
       "bUseCarryWeightAtStaminaLevelUp=1\nbUseCarryWeightAtMagickaLevelUp=1\nbUseCarryWeightAtHealthLevelUp=1\n"
       "bUseStaminaAtLevelUp=1\nbUseMagickaAtLevelUp=1\nbUseHealthAtLevelUp=1\nbUsePerksAtLevelUp=1\n"
       "bUsePCLevelSkillExpMults=1\nbUseSkillExpGainMults=1\nbUseSkillCaps=1\nbUseSkillFormulaCaps=1\n"
       "bUseEnchanterCaps=1\n");
  // Were the file's order followed, this list would run backwards. Within a section the order is
  // also fixed by the reader: iAlteration is reported before iSpeech, though the file has them the
  // other way round. 10001 and -1 are numbers but out of range, while 3.0 is no integer text at
  // all. A line without an equals sign, such as block, is quoted whole as a bad Level.
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{
                         u"3.0 is not a valid value for iIniFileVersion.",
                         u"x is not a valid value for iAlteration.",
                         u"-1 is not a valid value for iSpeech.",
                         u"10001 is not a valid value for iArchery.",
                         u"x is not a valid value for fAlteration.",
                         u"-1 is not a valid value for fSpeech.",
                         u"0=1 is not a correct Level value for [SkillExpGainMults\\Alteration].",
                         u"1=-1 is not a correct Multiplier value for [SkillExpGainMults\\Speech].",
                         u"x is not a valid value for fBlock.",
                         u"block is not a correct Level value for [PCLevelSkillExpMults\\Block].",
                         u"1=1 is not a correct Level value for [PerksAtLevelUp].",
                         u"2=x is not a correct Points value for [HealthAtLevelUp].",
                         u"3=x is not a correct Points value for [MagickaAtLevelUp].",
                         u"4=x is not a correct Points value for [StaminaAtLevelUp].",
                         u"5=x is not a correct Points value for [CarryWeightAtHealthLevelUp].",
                         u"6=x is not a correct Points value for [CarryWeightAtMagickaLevelUp].",
                         u"7=x is not a correct Points value for [CarryWeightAtStaminaLevelUp].",
                         u"-1 is not a valid value for iMaxEnchantingLevelForMagnitude.",
                         u"10001 is not a valid value for iMaxEnchantingLevelForCharges.",
                     }));
  ExpectErrorBoxes();
}

// The settings file that ships beside the plugin, two folders above this source file.
std::string ShippedSettingsFile() {
  std::string path = __FILE__;
  // Each pass cuts the last separator and what follows it: the file name, then settings, then
  // tests. The path from __FILE__ must hold at least three separators, because erase throws
  // std::out_of_range when find_last_of finds none.
  for (int up = 0; up < 3; ++up) path.erase(path.find_last_of("/\\"));
  // Binary mode keeps line ends and any byte order mark as they are on disk, since decoding them
  // is part of what is tested. If the file cannot be opened, the result is an empty string.
  std::ifstream file(path + "/SKSE_Drav_Halvorn.ini", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST_F(FeatureOrder, ShippedSettingsFileReadsEverySectionWithoutAMessage) {
  const std::string shipped = ShippedSettingsFile();
  // Stops the test when the file was not found, so that an empty text is not judged in its place.
  ASSERT_FALSE(shipped.empty()) << "the shipped settings file is found from " << __FILE__;
  Read(shipped);
  EXPECT_EQ(Texts(), std::vector<std::u16string>{});
  EXPECT_EQ(iIniFileVersion, 3);
}

}  // namespace
}  // namespace drav::testing
