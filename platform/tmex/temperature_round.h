#pragma once
// A round of temperature readings, beyond the eight entry points (for the bus scanner and the
// logger): every chip converted at once, then each chip's scratchpad read and checked.
//
// Where the session's driver offers it: reset, Skip ROM, Convert T with the strong pull-up armed
// before the command byte (so that parasite-powered chips convert too), the conversion wait on
// the installed clock, the pull-up ended; then per chip reset, Match ROM, Read Scratchpad and its
// nine reads as one block. Elsewhere (the vendor's port types, port type 20) each chip is
// converted and read in turn through the entry points, with the pull-up armed where it can be.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/tmex/rom_id.h"

namespace qtm614::tmex {

enum class ChipStatus : std::uint8_t {
  Ok,       // a temperature
  Crc,      // the scratchpad failed its CRC, also when read again
  Absent,   // the chip did not answer
  Short,    // the bus was held low
  PowerOn,  // the DS18B20's power-on scratchpad: its conversion never ran
  Adapter,  // the adapter failed (or the session is not open)
};

struct ChipReading {
  RomId rom = 0;
  ChipStatus status = ChipStatus::Adapter;
  std::int32_t sixteenths = 0;    // degrees Celsius times 16, when status is Ok
  bool duringConversion = false;  // the failure came at Convert T, not at the scratchpad's read
  std::int16_t code = 0;          // the library's error code, when status is Adapter
  std::array<std::uint8_t, 9> scratchpad{};  // as last read
};

struct RoundOptions {
  std::uint32_t conversionMs = 750;
  // Asked before each chip and during the conversion wait: true abandons the chips not yet
  // begun (they get no reading).
  std::function<bool()> stopRequested;
};

struct RoundResult {
  std::vector<ChipReading> chips;  // in the order of roms; fewer when stopped early
  bool simultaneous = false;       // every chip was converted at once
  bool pullUpArmed = false;        // the strong pull-up followed Convert T
};

// True for the families this library reads a temperature of: 28h, 22h, 3Bh, 42h (sixteenths of a
// degree) and 10h (half degrees, as the program reads it).
bool isThermometer(std::uint8_t family);

// The temperature in sixteenths of a degree that a checked scratchpad holds for the family.
std::int32_t scratchpadSixteenths(std::uint8_t family, const std::array<std::uint8_t, 9>& pad);

// True for a DS18B20 scratchpad still holding its power-on value: 85 degrees (0550h) with 0Ch
// in byte 6. A converted 85 degrees leaves another value in byte 6.
bool isPowerOnScratchpad(std::uint8_t family, const std::array<std::uint8_t, 9>& pad);

// One round over roms (thermometers) on an open session. A scratchpad whose CRC fails is read
// once more. After an adapter failure the remaining chips are not tried: they are Adapter too.
RoundResult readTemperatures(std::int32_t session, std::span<const RomId> roms,
                             const RoundOptions& options = {});

}  // namespace qtm614::tmex
