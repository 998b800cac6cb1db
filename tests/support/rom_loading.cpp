/*
 * Spreads the eight ROM bytes over 16-bit entries, one byte in each, as TMRom takes them, and
 * returns its answer.
 */
#include "tests/support/rom_loading.h"

#include "platform/tmex/tmex_api.h"

namespace qtm614::testing {

std::int16_t loadRom(std::int32_t session, tmex::RomId rom, void* stateBuffer) {
  std::array<std::int16_t, 10> buffer{};
  for (int k = 0; k < 8; ++k) buffer[static_cast<std::size_t>(k)] = tmex::romByte(rom, k);
  return TMRom(session, stateBuffer, buffer.data());
}

}  // namespace qtm614::testing
