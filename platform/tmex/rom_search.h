#pragma once
// Search ROM over a bus master: single passes and the whole search. A pass uses the adapter's
// accelerated search when it offers one, and bit triplets otherwise.

#include <cstdint>
#include <vector>

#include "platform/tmex/bus_master.h"
#include "platform/tmex/rom_id.h"

namespace qtm614::tmex {

inline constexpr std::uint8_t kSearchRom = 0xF0;
inline constexpr std::uint8_t kAlarmSearch = 0xEC;
inline constexpr std::uint8_t kMatchRom = 0x55;

enum class PassEnd : std::uint8_t {
  Complete,        // 64 bits, path holds the ROM taken
  NoPresence,      // nobody answered the reset
  NoAnswer,        // a bit where no device answered (both reads 1), or the forced ROM is absent
  Shorted,         // the bus was shorted
  AdapterFailure,  // -12
};

struct PassResult {
  PassEnd end = PassEnd::NoPresence;
  RomId path = 0;
  int lastZeroConflict = -1;  // the highest bit where a conflict took 0; -1 for none
};

// Which directions to take at conflicts: below lastDiscrepancy the previous ROM's bit, at it 1,
// above it 0 (lastDiscrepancy -1: 0 everywhere).
std::uint64_t searchDirections(int lastDiscrepancy, RomId previous);

// One pass: reset, romCommand, 64 triplets taking directions at conflicts.
PassResult searchPass(BusMaster& master, std::uint8_t romCommand, std::uint64_t directions);

// A pass forced to one ROM: Complete only when that chip answered every bit; it is then the one
// selected.
PassResult verifyPass(BusMaster& master, RomId rom);

// The whole search. status: 1 done, 0 nobody answered, 2 shorted, -12 adapter failure. A pass
// whose ROM fails its CRC or has family code 0 is run once more; a second such ROM is an adapter
// failure (-12), with the chips found before it.
struct SearchRun {
  std::int16_t status = 0;
  std::vector<RomId> roms;
};
SearchRun searchAll(BusMaster& master, std::uint8_t romCommand);

}  // namespace qtm614::tmex
