#pragma once
// Loading a chip's ROM ID into a session, as the program does before it addresses the chip.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/tmex/rom_id.h"

namespace qtm614::testing {

// A state buffer as large as the program's. Only its address travels: the library keeps each
// session's state itself.
inline constexpr std::size_t kStateBufferSize = 15362;
using StateBuffer = std::array<std::uint8_t, kStateBufferSize>;

// TMRom with the eight bytes of rom (family code first, CRC last): TMRom's answer.
std::int16_t loadRom(std::int32_t session, tmex::RomId rom, void* stateBuffer);

}  // namespace qtm614::testing
