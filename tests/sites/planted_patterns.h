// Memory with the signature table's patterns planted in it, their masked bytes filled with noise,
// followed by a page that faults.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "sites/game_sites.h"
#include "sites/signature_table.h"
#include "tests/sites/guarded_memory.h"

namespace sitestest {

// The table indexes of the eleven patterns that a scan of gameVersion tries, in its order.
inline std::vector<std::size_t> ScannedIndexes(std::uint32_t gameVersion) {
  const std::size_t skipped = gameVersion <= drav::PerkVariantLimit ? drav::PerkAwardNewSignature : drav::PerkAwardOldSignature;
  std::vector<std::size_t> indexes;
  for (std::size_t i = 0; i < drav::SignatureCount; ++i)
    if (i != skipped) indexes.push_back(i);
  return indexes;
}

class PlantedPatterns {
 public:
  static constexpr std::size_t Spacing = 1024;  // more than the longest pattern
  static constexpr std::size_t FirstOffset = 256;

  explicit PlantedPatterns(std::size_t pages = 16) : memory_(pages), random_(11) {
    for (std::size_t i = 0; i < memory_.Size(); ++i) memory_.Begin()[i] = static_cast<std::uint8_t>(random_() % 7 * 0x25);
  }

  // The pattern of table index at offset: its significant bytes, noise under its masked ones.
  // Bytes beyond the memory's end are left out.
  void Plant(std::size_t index, std::size_t offset) {
    const drav::Signature& s = drav::SignatureTable[index];
    for (std::size_t k = 0; k < s.Length && offset + k < memory_.Size(); ++k)
      memory_.Begin()[offset + k] = s.Mask[k] ? s.Pattern[k] : static_cast<std::uint8_t>(random_());
  }

  // Each pattern of a scan of gameVersion once, in table order, Spacing bytes apart; returns the
  // offsets.
  std::vector<std::size_t> PlantAll(std::uint32_t gameVersion) {
    std::vector<std::size_t> offsets;
    for (std::size_t index : ScannedIndexes(gameVersion)) {
      offsets.push_back(FirstOffset + Spacing * offsets.size());
      Plant(index, offsets.back());
    }
    return offsets;
  }

  std::uint32_t Address(std::size_t offset) const { return memory_.Address(offset); }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(memory_.Size()); }
  const GuardedMemory& Memory() const { return memory_; }

 private:
  GuardedMemory memory_;
  std::mt19937 random_;
};

}  // namespace sitestest
