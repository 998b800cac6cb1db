#pragma once
// The 1-Wire commands a round of conversions sends (temperature_round.h) besides Search ROM and
// Match ROM (rom_search.h).

#include <cstdint>

namespace qtm614::tmex {

inline constexpr std::uint8_t kSkipRom = 0xCC;
inline constexpr std::uint8_t kConvertT = 0x44;
inline constexpr std::uint8_t kReadScratchpad = 0xBE;

}  // namespace qtm614::tmex
