// Values read out of the game's code at its sites during Load, used by the handlers and stubs.
#pragma once

#include <cstdint>

namespace drav {

extern std::uint32_t SkillParamsFn;         // target of the CALL at AwardSkillXpSite+0x7B
extern std::uint32_t SkillThresholdFn;      // target of the CALL at AwardSkillXpSite+0x211
extern std::uint32_t PcXpFn;                // target of the CALL at AwardSkillXpSite+0x226
extern std::uint32_t PlayerPtrCell;         // the global holding the player object (LevelUpGainsSite+0x46)
extern std::uint32_t SkillsPtrOffset;       // the skills pointer's field in the raise routine's object
extern std::uint32_t PerkCountOffset;       // the perk-count byte in the player object
extern std::uint32_t GainSettingAddr;       // the game's integer attribute-gain setting
extern std::uint32_t CarryGainSettingAddr;  // the game's float carry-weight-gain setting
extern std::uint32_t GetterResume;          // StatGetterSite + 5, the getter's second instruction
extern std::uint32_t GetterOperandAddr;     // the address operand of the getter's first instruction

}  // namespace drav
