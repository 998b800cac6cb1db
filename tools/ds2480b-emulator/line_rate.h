#pragma once
// The serial line between host and adapter as the emulator models it: each side's bit rate, what
// a byte looks like when the two differ, and how long a byte takes.

#include <cstdint>

namespace qtm614::emulator {

// The rate a DS2480B's baud code selects (codes 4-7 as 0-3): 9600, 19200, 57600, 115200.
unsigned baudRateOfCode(unsigned code);

// A byte sent at one rate and sampled at another comes out as garbage. The garbage is a fixed
// table, the same on every run, so that a test that trips over it always does. Its bytes have
// bit 0 clear: in command mode a DS2480B ignores them, so garbage at the adapter's input never
// acts as a command (a baud change or a 12 V pulse) that a later resync could not undo.
std::uint8_t garbledByte(std::uint8_t byte);

// Microseconds a byte takes on the line: start bit, 8 data bits, stop bit.
double byteMicros(unsigned baud);

// The bit rate of a terminal speed code (B9600 ...); 0 for a code this line never runs at.
unsigned rateOfSpeedCode(unsigned speedCode);

}  // namespace qtm614::emulator
