/*
 * Stateless conversions for the serial line: baud codes and terminal speed codes to bit rates, a
 * rate to the time per byte, and a byte to its garbled form.
 */
#include "tools/ds2480b-emulator/line_rate.h"

#include <termios.h>

namespace qtm614::emulator {

unsigned baudRateOfCode(unsigned code) {
  static constexpr unsigned kRates[4] = {9600, 19200, 57600, 115200};
  return kRates[code & 3u];
}

// For example, 00h becomes 5Ah and 01h becomes F8h.
std::uint8_t garbledByte(std::uint8_t byte) {
  // An odd multiplier spreads neighbouring bytes far apart; bit 0 is then cleared.
  return static_cast<std::uint8_t>((byte * 0x9Du + 0x5Bu) & 0xFEu);
}

// At 9600 baud this is about 1041.7.
double byteMicros(unsigned baud) { return 10.0 * 1'000'000.0 / static_cast<double>(baud); }

unsigned rateOfSpeedCode(unsigned speedCode) {
  switch (static_cast<speed_t>(speedCode)) {
    case B9600:
      return 9600;
    case B19200:
      return 19200;
    case B57600:
      return 57600;
    case B115200:
      return 115200;
    default:
      return 0;
  }
}

}  // namespace qtm614::emulator
