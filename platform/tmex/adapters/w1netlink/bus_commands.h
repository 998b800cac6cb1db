#pragma once
// The 1-Wire side of port type 20, pure: the bytes that addressing sends as W1_CMD_TOUCH and what
// their read-back means. The kernel has no bit-level command; TOUCH works on whole bytes, least
// significant bit first, one slot per bit, and a 1 slot is also a read slot.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/tmex/rom_id.h"

namespace qtm614::w1netlink {

inline constexpr std::uint8_t kSearchRom = 0xF0;
inline constexpr std::uint8_t kReadScratchpad = 0xBE;
inline constexpr std::size_t kScratchpadLength = 9;
inline constexpr std::size_t kForcedPassLength = 24;  // 64 ROM bits of three slots each

// F0h and a search pass forced to the ROM: for each of its 64 bits the slots 1, 1 and the bit.
std::vector<std::uint8_t> forcedSearchBytes(tmex::RomId rom);

// A slot written as 1 that read back 0: something held the line low.
constexpr bool lostOneBit(std::uint8_t sent, std::uint8_t readBack) {
  return (sent & static_cast<std::uint8_t>(~readBack)) != 0;
}

// The read-back of forcedSearchBytes(rom) shows that very chip took part in every bit: no pair
// of reads contradicts the ROM's bit, none is (1, 1), and the line was never held low.
bool forcedSearchAnswered(tmex::RomId rom, std::span<const std::uint8_t> readBack);

}  // namespace qtm614::w1netlink
