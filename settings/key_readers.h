// Key readers over the selected section: value in range, or the default (with a message if invalid).
#pragma once

#include <cstdint>
#include <string_view>

#include "settings/read_context.h"

namespace drav {

std::int32_t ReadIntKey(ReadContext& ctx, std::u16string_view key, std::int32_t def);  // 0..10000
float ReadFloatKey(ReadContext& ctx, std::u16string_view key, float def);               // 0.0..10000.0
std::uint8_t ReadBoolKey(ReadContext& ctx, std::u16string_view key, bool def);         // 0 or 1

}  // namespace drav
