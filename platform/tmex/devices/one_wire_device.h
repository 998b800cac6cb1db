#pragma once
// A simulated 1-Wire slave as the bus sees it: reset pulses and time slots, one at a time.

#include <cstdint>

#include "platform/tmex/rom_id.h"

namespace qtm614::tmex::devices {

// What a device does to the line during a slot.
enum class Line : std::uint8_t {
  Released,  // leaves it to the pull-up (a 1, unless someone else pulls low)
  Low,       // pulls it low (a 0)
  Shorted,   // holds it low past the slot: a short
};

class OneWireDevice {
 public:
  virtual ~OneWireDevice() = default;
  virtual RomId rom() const = 0;
  // A reset pulse; true when the device answers with a presence pulse.
  virtual bool reset() = 0;
  // One time slot. masterBit false: the master writes 0; true: it writes 1, which is also how it
  // reads. strongPullUpAfter: the strong pull-up starts right after this slot, with no gap.
  virtual Line slot(bool masterBit, bool strongPullUpAfter) = 0;
  // The strong pull-up has ended; the bus is back at its normal level.
  virtual void strongPullUpEnded() {}
  // The line was held low for long (a break): whatever the device was doing ends.
  virtual void lineHeldLow() {}
};

// Deterministic faults, counted per device.
struct Faults {
  int missEveryNthReset = 0;  // on every Nth reset the device is away until the next one
  bool shortDuringFunctionCommands = false;  // holds the line low once a function command starts
  int corruptEveryNthScratchpadRead = 0;     // every Nth Read Scratchpad sends one bit flipped
  bool conversionNeverRuns = false;          // Convert T is taken but nothing is ever converted
};

}  // namespace qtm614::tmex::devices
