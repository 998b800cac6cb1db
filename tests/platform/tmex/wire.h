/*
 * Drives a simulated bus by hand, one byte or bit at a time, as a bus master would. A test selects
 * a chip, writes a command and reads the answer; scratchpad() does all three, and the free
 * functions decode or check the nine bytes it returns. Wire keeps no state and only refers to the
 * bus, which must outlive it.
 */
#pragma once
// Byte-level access to a simulated line, for tests of the chips themselves.

#include <array>
#include <cstdint>
#include <initializer_list>

#include "platform/tmex/devices/simulated_bus.h"
#include "platform/tmex/devices/thermometer_chip.h"
#include "platform/tmex/rom_id.h"

namespace qtm614::tmex::testing {

struct Wire {
  devices::SimulatedBus& bus;

  bool reset() { return bus.reset() == devices::BusReset::Presence; }
  void write(std::initializer_list<std::uint8_t> bytes, bool pullUpAfterLast = false) {
    std::size_t i = 0;
    for (const std::uint8_t b : bytes) bus.touchByte(b, pullUpAfterLast && ++i == bytes.size());
  }
  // Reading means sending ones, which the chip can pull low.
  std::uint8_t read() { return bus.touchByte(0xFF, false).value; }
  bool readBit() { return bus.slot(true, false).value; }
  // Reset and Match ROM.
  bool select(RomId rom) {
    const bool present = reset();
    bus.touchByte(0x55, false);
    for (int k = 0; k < 8; ++k) bus.touchByte(romByte(rom, k), false);
    return present;
  }
  std::array<std::uint8_t, 9> scratchpad(RomId rom) {
    select(rom);
    write({devices::kReadScratchpad});
    std::array<std::uint8_t, 9> pad{};
    for (auto& b : pad) b = read();
    return pad;
  }
};

inline std::int16_t rawOf(const std::array<std::uint8_t, 9>& pad) {
  // The low byte comes first: 0x5E, 0xFF gives 0xFF5E, which is -162.
  return static_cast<std::int16_t>((pad[1] << 8) | pad[0]);
}

inline bool crcFits(const std::array<std::uint8_t, 9>& pad) {
  return crc8(std::span<const std::uint8_t>(pad.data(), 8)) == pad[8];
}

}  // namespace qtm614::tmex::testing
