#pragma once
// The least time bytes can take on a serial line, for holding a measured time against.

#include <algorithm>

namespace qtm614::bench {

// Milliseconds that `bytesSent` one way and `bytesReceived` the other take at least on a line of
// `baud` with 10 bits a byte (start, 8 data, stop). The line is full duplex: both directions run
// at the same time, so the larger one sets the floor, not the sum.
inline double lineFloorMs(double bytesSent, double bytesReceived, unsigned baud = 9600) {
  return std::max(bytesSent, bytesReceived) * 10.0 * 1000.0 / static_cast<double>(baud);
}

}  // namespace qtm614::bench
