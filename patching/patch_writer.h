// Writes bytes and 5-byte relative branches into the game's code.
#pragma once

#include <cstdint>

namespace drav {

inline constexpr std::uint8_t OpcodeCallRel32 = 0xE8;  // CALL rel32
inline constexpr std::uint8_t OpcodeJmpRel32 = 0xE9;   // JMP rel32
inline constexpr std::uint8_t OpcodeNop = 0x90;

// Makes the pages read-write-execute (never restored) and copies; false after the failure message.
bool WriteGameBytes(std::uint32_t destination, const void* source, std::uint32_t count);
// opcode, rel32 = target - site - 5 (mod 2^32), then nopCount (0 to 2) NOPs, in one write.
bool WriteGameBranch(std::uint8_t opcode, std::uint32_t site, std::uint32_t target, std::uint32_t nopCount);
bool WriteGameCall(std::uint32_t site, std::uint32_t target, std::uint32_t nopCount);
bool WriteGameJump(std::uint32_t site, std::uint32_t target, std::uint32_t nopCount);

}  // namespace drav
