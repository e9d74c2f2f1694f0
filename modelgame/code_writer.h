// An x86 code generator that writes a game routine at its final address and records its pattern.
#pragma once

#include <xbyak.h>

#include <cstdint>
#include <string>

#include "modelgame/signature_extent.h"

namespace modelgame {

// Emits at `address`; offsets count from `site`, the first byte of the routine's signature, which
// lies at or after `address` (a site inside a routine has the routine's first instructions before it).
class CodeWriter : public Xbyak::CodeGenerator {
 public:
  CodeWriter(std::uint32_t address, std::uint32_t site, std::size_t maxSize = 0x1000);

  std::uint32_t Here() const;
  std::uint32_t Offset() const;  // Here() - site, negative before the site as unsigned

  // Marks the last `count` emitted bytes as masked in the signature.
  void MaskLast(std::uint32_t count, std::string what);
  // Marks a 4-byte absolute address or displacement ending `back` bytes before the current end.
  void MaskDword(std::uint32_t back, std::string what);
  // Throws unless the next byte lies at site + offset: the game's instruction must be right there.
  void ExpectOffset(std::uint32_t offset) const;
  // Ends the signature `length` bytes after the site (the code must reach that far).
  void EndPattern(std::uint32_t length);

  // Helpers for instructions with a masked 4-byte operand at their end.
  void CallRel(std::uint32_t target, const char* what);  // E8 rel32
  // Marks the rel32 of the near jump just emitted.
  void Rel32(const char* what) { MaskLast(4, std::string("rel32 to ") + what); }
  // Marks the 4-byte absolute operand that ends the instruction just emitted.
  void AbsLast(const char* what) { MaskLast(4, std::string("address of ") + what); }

  // fnstsw ax (DF E0); test ah,mask (F6 C4 ib), after an x87 compare of ST0 with an operand:
  // C0 (0x01) is set when ST0 is below it, C3 (0x40) when equal, C0, C2 and C3 when unordered.
  void StatusTest(std::uint8_t mask) {
    fnstsw(Xbyak::util::ax);
    test(Xbyak::util::ah, mask);
  }

  PatternExtent Pattern() const;
  std::uint32_t Address() const { return address_; }
  std::uint32_t End() const { return Here(); }

 private:
  std::uint32_t address_;
  std::uint32_t site_;
  std::uint32_t patternLength_ = 0;
  std::vector<MaskedRun> masked_;
};

}  // namespace modelgame
