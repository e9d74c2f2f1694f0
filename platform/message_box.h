// Modal message boxes with no owner window and an OK button.
#pragma once

#include <cstdint>
#include <string>

namespace drav {

void ShowMessageBox(const std::u16string& text, const std::u16string& title, std::uint32_t icon);

}  // namespace drav
