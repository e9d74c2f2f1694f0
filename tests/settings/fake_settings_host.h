// A settings host for tests: serves a file from memory and records every message box in order.
#pragma once

#include <cstdint>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_host.h"

namespace drav::testing {

struct RecordedMessage {
  std::u16string Text;
  std::u16string Title;
  std::uint32_t Icon;
  bool operator==(const RecordedMessage&) const = default;
};

// UTF-16 to UTF-8, for readable failure output.
inline std::string Utf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

inline std::ostream& operator<<(std::ostream& os, const RecordedMessage& m) {
  return os << "{\"" << Utf8(m.Text) << "\", \"" << Utf8(m.Title) << "\", 0x" << std::hex << m.Icon << std::dec
            << "}";
}

// The bytes of a text, one byte per char.
inline std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

class FakeSettingsHost : public SettingsHost {
 public:
  // What LoadFile serves: the bytes, or Missing when unset; Failed when FailLoad is set.
  std::optional<std::vector<std::uint8_t>> File;
  bool FailLoad = false;
  // The n-th call (from 0) of ShowMessage or AnsiToUtf16 throws std::bad_alloc; -1 never.
  int ThrowAtMessage = -1;
  int ThrowAtAnsi = -1;

  std::vector<std::u16string> LoadedPaths;
  std::vector<RecordedMessage> Messages;
  int MessageCalls = 0;
  int AnsiCalls = 0;

  FakeSettingsHost() = default;
  explicit FakeSettingsHost(std::string_view text) : File(Bytes(text)) {}
  virtual ~FakeSettingsHost() = default;

  void SetText(std::string_view text) { File = Bytes(text); }

  FileLoadResult LoadFile(const std::u16string& path, std::vector<std::uint8_t>& bytes) override {
    LoadedPaths.push_back(path);
    bytes.clear();
    if (FailLoad) return FileLoadResult::Failed;
    if (!File) return FileLoadResult::Missing;
    bytes = *File;
    return FileLoadResult::Loaded;
  }

  // The fake's ANSI code page is Latin-1: every byte is the code point of the same number.
  std::u16string AnsiToUtf16(std::string_view bytes) override {
    if (AnsiCalls++ == ThrowAtAnsi) throw std::bad_alloc();
    std::u16string text;
    for (char c : bytes) text.push_back(static_cast<unsigned char>(c));
    return text;
  }

  void ShowMessage(const std::u16string& text, const std::u16string& title, std::uint32_t icon) override {
    if (MessageCalls++ == ThrowAtMessage) throw std::bad_alloc();
    Messages.push_back(RecordedMessage{text, title, icon});
  }

  // The texts of the recorded messages, in order.
  std::vector<std::u16string> Texts() const {
    std::vector<std::u16string> texts;
    for (const RecordedMessage& m : Messages) texts.push_back(m.Text);
    return texts;
  }
};

}  // namespace drav::testing
