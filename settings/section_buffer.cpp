// The selected section's lines and the key index over them.
#include "settings/section_buffer.h"

namespace drav {

// Keeps a pointer to one section's lines and answers look-ups in them by position or by key.
// Select drops everything tied to the previous section before it takes the new lines, and
// IndexOfName fills the key map on demand. No text is copied, so the file must not be reloaded or
// moved while a section is selected.
void SectionBuffer::Select(const IniFile& file, std::u16string_view name) {
  Clear();
  lines_ = file.Section(name);
}

void SectionBuffer::Clear() {
  lines_ = nullptr;
  keys_.clear();
  // Left true, this would make IndexOfName search the emptied map and return -1 for every key of
  // the next section.
  indexed_ = false;
}

std::size_t SectionBuffer::Count() const { return lines_ == nullptr ? 0 : lines_->size(); }

const std::u16string& SectionBuffer::Get(std::size_t i) const { return (*lines_)[i].Text; }

std::u16string_view SectionBuffer::GetName(std::size_t i) const {
  const IniLine& line = (*lines_)[i];
  if (line.Eq == std::u16string::npos) return {};
  return std::u16string_view(line.Text).substr(0, line.Eq);
}

std::u16string_view SectionBuffer::GetValueFromIndex(std::size_t i) const {
  const IniLine& line = (*lines_)[i];
  if (line.Eq == std::u16string::npos) return {};
  // For "5=" the start equals the text's length, which substr accepts and answers with an empty
  // view; "5=a=b" yields "a=b".
  return std::u16string_view(line.Text).substr(line.Eq + 1);
}

long SectionBuffer::IndexOfName(std::u16string_view key) const {
  if (lines_ == nullptr) return -1;
  if (!indexed_) {
    keys_.reserve(lines_->size());
    for (std::size_t i = 0; i < lines_->size(); ++i) {
      const IniLine& line = (*lines_)[i];
      if (line.Eq != std::u16string::npos)
        keys_.emplace(std::u16string_view(line.Text).substr(0, line.Eq), i);  // the first line of a key stays
    }
    indexed_ = true;
  }
  const auto found = keys_.find(key);
  return found == keys_.end() ? -1 : static_cast<long>(found->second);
}

}  // namespace drav
