// MaskedEquals: the masked compare at any address, an unreadable byte counting as a mismatch.
#include "sites/masked_compare.h"
#include "sites/readable_memory.h"
#include "sites/signature_scan.h"

namespace drav {

// Every byte that a compare reads is checked first: a group that differs before an unreadable
// byte gives false just as the fault at that byte would.
bool MaskedEquals(std::uintptr_t address, const std::uint8_t* pattern, const std::uint8_t* mask,
                  std::uint32_t length) {
  if (!IsReadableRange(address, length)) return false;
  return MaskedCompareReadable(reinterpret_cast<const std::uint8_t*>(address), pattern, mask, length);
}

}  // namespace drav
