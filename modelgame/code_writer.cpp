// CodeWriter: offsets, masked runs and the checks that keep the game's instructions in place.
#include "modelgame/code_writer.h"

#include <cstdio>
#include <stdexcept>

namespace modelgame {

// Xbyak emits straight into the memory at `address` instead of a buffer of its own, so relative
// operands are right without relocation; that memory must already be writable.
CodeWriter::CodeWriter(std::uint32_t address, std::uint32_t site, std::size_t maxSize)
    : Xbyak::CodeGenerator(maxSize, reinterpret_cast<void*>(static_cast<std::uintptr_t>(address))),
      address_(address),
      site_(site) {}

std::uint32_t CodeWriter::Here() const {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(getCurr()));
}

std::uint32_t CodeWriter::Offset() const { return Here() - site_; }

// Call it directly after the instruction: a 5-byte call at +0x10 ends at +0x15, so a count of 4
// masks +0x11 to +0x14.
void CodeWriter::MaskLast(std::uint32_t count, std::string what) {
  masked_.push_back(MaskedRun{Offset() - count, count, std::move(what)});
}

// For an operand followed by an immediate: a 7-byte compare at +0x20 with a trailing imm8 ends at
// +0x27, and `back` 1 gives the run at +0x22.
void CodeWriter::MaskDword(std::uint32_t back, std::string what) {
  masked_.push_back(MaskedRun{Offset() - back - 4, 4, std::move(what)});
}

void CodeWriter::ExpectOffset(std::uint32_t offset) const {
  if (Offset() != offset) {
    char text[96];
    std::snprintf(text, sizeof(text), "modelgame: instruction of site 0x%08X expected at +0x%X, not +0x%X",
                  static_cast<unsigned>(site_), static_cast<unsigned>(offset), static_cast<unsigned>(Offset()));
    throw std::logic_error(text);
  }
}

// Code may go on after this point; Pattern cuts the masked runs to this length.
void CodeWriter::EndPattern(std::uint32_t length) {
  if (Offset() < length) throw std::logic_error("modelgame: code ends before its signature");
  patternLength_ = length;
}

void CodeWriter::CallRel(std::uint32_t target, const char* what) {
  call(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(target)));
  MaskLast(4, std::string("rel32 to ") + what);
}

PatternExtent CodeWriter::Pattern() const {
  PatternExtent extent;
  if (patternLength_ == 0) return extent;
  extent.Site = site_;
  extent.Length = patternLength_;
  for (const MaskedRun& run : masked_) {
    // Also drops runs that start before the site, whose offsets have wrapped to huge unsigned
    // values.
    if (run.Offset >= patternLength_) continue;
    MaskedRun kept = run;
    // A run across the end keeps its inner part: with length 0x20, 4 bytes at +0x1E become 2.
    if (kept.Offset + kept.Length > patternLength_) kept.Length = patternLength_ - kept.Offset;
    extent.Masked.push_back(kept);
  }
  return extent;
}

}  // namespace modelgame
