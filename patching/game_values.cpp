// Storage of the values read out of the game's code.
#include "patching/game_values.h"

namespace drav {

std::uint32_t SkillParamsFn = 0;
std::uint32_t SkillThresholdFn = 0;
std::uint32_t PcXpFn = 0;
std::uint32_t PlayerPtrCell = 0;
std::uint32_t SkillsPtrOffset = 0;
std::uint32_t PerkCountOffset = 0;
std::uint32_t GainSettingAddr = 0;
std::uint32_t CarryGainSettingAddr = 0;
std::uint32_t GetterResume = 0;
std::uint32_t GetterOperandAddr = 0;

}  // namespace drav
