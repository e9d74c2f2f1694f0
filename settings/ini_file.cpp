// Decodes the settings file's bytes and parses them into sections of stored lines.
#include "settings/ini_file.h"

#include <string>

#include "settings/settings_host.h"

namespace drav {

namespace {

constexpr std::uint8_t Utf8Mark[] = {0xEF, 0xBB, 0xBF};
constexpr std::uint8_t Utf16LeMark[] = {0xFF, 0xFE};
constexpr std::uint8_t Utf16BeMark[] = {0xFE, 0xFF};

template <std::size_t N>
bool StartsWith(const std::vector<std::uint8_t>& bytes, const std::uint8_t (&mark)[N]) {
  if (bytes.size() < N) return false;
  for (std::size_t i = 0; i < N; ++i)
    if (bytes[i] != mark[i]) return false;
  return true;
}

bool IsContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF); false on any fault.
bool DecodeUtf8(const std::uint8_t* p, std::size_t n, std::u16string& out) {
  out.reserve(n);
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t b0 = p[i];
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    std::size_t length;
    std::uint8_t secondLow = 0x80, secondHigh = 0xBF;  // the allowed range of the second byte
    std::uint32_t code;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      length = 2;
      code = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      length = 3;
      code = b0 & 0x0F;
      if (b0 == 0xE0) secondLow = 0xA0;   // no overlong form
      if (b0 == 0xED) secondHigh = 0x9F;  // no surrogate
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      length = 4;
      code = b0 & 0x07;
      if (b0 == 0xF0) secondLow = 0x90;   // no overlong form
      if (b0 == 0xF4) secondHigh = 0x8F;  // nothing above U+10FFFF
    } else {
      return false;
    }
    if (n - i < length) return false;
    if (p[i + 1] < secondLow || p[i + 1] > secondHigh) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if (!IsContinuation(p[i + k])) return false;
      code = (code << 6) | (p[i + k] & 0x3F);
    }
    if (code < 0x10000) {
      out.push_back(static_cast<char16_t>(code));
    } else {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
    i += length;
  }
  return true;
}

std::u16string DecodeUtf16(const std::uint8_t* p, std::size_t n, bool bigEndian) {
  std::u16string out;
  out.reserve(n / 2);
  for (std::size_t i = 0; i + 1 < n; i += 2) {
    const unsigned high = bigEndian ? p[i] : p[i + 1];
    const unsigned low = bigEndian ? p[i + 1] : p[i];
    out.push_back(static_cast<char16_t>((high << 8) | low));
  }
  return out;
}

bool IsTrimmed(char16_t c) { return c <= u' '; }

std::u16string_view Trim(std::u16string_view s) {
  std::size_t begin = 0;
  std::size_t end = s.size();
  while (begin < end && IsTrimmed(s[begin])) ++begin;
  while (end > begin && IsTrimmed(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

}  // namespace

std::u16string DecodeSettingsText(const std::vector<std::uint8_t>& bytes, SettingsHost& host) {
  const std::uint8_t* data = bytes.data();
  const std::size_t size = bytes.size();
  if (StartsWith(bytes, Utf8Mark)) {
    std::u16string text;
    if (!DecodeUtf8(data + 3, size - 3, text)) return {};
    return text;
  }
  if (StartsWith(bytes, Utf16LeMark)) return DecodeUtf16(data + 2, size - 2, false);
  if (StartsWith(bytes, Utf16BeMark)) return DecodeUtf16(data + 2, size - 2, true);
  if (size == 0) return {};
  return host.AnsiToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
}

IniFile IniFile::FromBytes(const std::vector<std::uint8_t>& bytes, SettingsHost& host) {
  return FromText(DecodeSettingsText(bytes, host));
}

// The text as read, after decoding:
//
//   text     = { line line-end } [ line ]   read up to the first NUL, which ends the text
//   line-end = CR LF | CR | LF
//
// Every line is trimmed of all characters up to U+0020 at both ends, and then is
//   empty                  skipped
//   ";" anything           a comment, skipped (only as the first character)
//   "[" name "]"           a header (nothing may follow the "]"); name is trimmed; only the first
//                          section of a name counts (letter case ignored): a later header of that name
//                          opens a section whose lines are dropped, never merged into the first
//   key "=" value          a key line (split at the first "="), stored as trim(key) "=" trim(value)
//   anything else          a bare line, stored as it stands
//
// Lines before the first header belong to no section and are dropped.
IniFile IniFile::FromText(std::u16string_view text) {
  const std::size_t nul = text.find(u'\0');
  if (nul != std::u16string_view::npos) text = text.substr(0, nul);

  IniFile file;
  std::vector<IniLine>* current = nullptr;  // nullptr: lines are dropped
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    const std::u16string_view line = Trim(text.substr(pos, end - pos));
    pos = end;
    if (pos < text.size()) {  // past the line end: CR LF, CR or LF
      const bool cr = text[pos++] == u'\r';
      if (cr && pos < text.size() && text[pos] == u'\n') ++pos;
    }

    if (line.empty() || line.front() == u';') continue;
    if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
      const std::u16string_view name = Trim(line.substr(1, line.size() - 2));
      if (file.index_.find(name) != file.index_.end()) {
        current = nullptr;
      } else {
        file.index_.emplace(std::u16string(name), file.sections_.size());
        current = &file.sections_.emplace_back();
      }
      continue;
    }
    if (current == nullptr) continue;
    const std::size_t eq = line.find(u'=');
    if (eq == std::u16string_view::npos) {
      current->push_back(IniLine{std::u16string(line), std::u16string_view::npos});
      continue;
    }
    const std::u16string_view key = Trim(line.substr(0, eq));
    const std::u16string_view value = Trim(line.substr(eq + 1));
    std::u16string stored;
    stored.reserve(key.size() + 1 + value.size());
    stored.append(key).append(1, u'=').append(value);
    current->push_back(IniLine{std::move(stored), key.size()});
  }
  return file;
}

const std::vector<IniLine>* IniFile::Section(std::u16string_view name) const {
  const auto found = index_.find(name);
  return found == index_.end() ? nullptr : &sections_[found->second];
}

}  // namespace drav
