#pragma once
// For tests and benchmarks of DS2480B adapters: what went over the serial line, counted by a
// wrapper around the serial port and summed over every port opened through countingSerialOpener.

#include <cstdint>

#include "platform/tmex/adapters/ds2480b/serial_port.h"

namespace qtm614::ds2480b {

struct LineStatistics {
  std::uint64_t writes = 0;
  std::uint64_t bytesWritten = 0;
  std::uint64_t waits = 0;  // reads that waited for answers
  std::uint64_t bytesRead = 0;
  std::uint64_t timeouts = 0;  // writes and reads that ended at their deadline
};

LineStatistics lineStatistics();
void resetLineStatistics();

// Opens the device as openSerialPort does and counts its traffic.
SerialOpener countingSerialOpener();

}  // namespace qtm614::ds2480b
