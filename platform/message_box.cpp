// Modal message boxes through MessageBoxW.
#include "platform/message_box.h"

#include <windows.h>

namespace drav {

void ShowMessageBox(const std::u16string& text, const std::u16string& title, std::uint32_t icon) {
  MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.c_str()),
              reinterpret_cast<const wchar_t*>(title.c_str()), MB_OK | icon);
}

}  // namespace drav
