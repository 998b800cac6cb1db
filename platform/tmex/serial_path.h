#pragma once
// The device-path rule of serial port types on this system.

#include <cstdint>
#include <string>

namespace qtm614::tmex {

// Port numbers of serial adapters on Linux: 1-32 -> /dev/ttyS0-31, 33-64 -> /dev/ttyUSB0-31,
// 65-96 -> /dev/ttyACM0-31; any other number has no standard path (empty).
inline std::string standardSerialPath(std::int16_t portNum) {
  if (portNum >= 1 && portNum <= 32) return "/dev/ttyS" + std::to_string(portNum - 1);
  if (portNum >= 33 && portNum <= 64) return "/dev/ttyUSB" + std::to_string(portNum - 33);
  if (portNum >= 65 && portNum <= 96) return "/dev/ttyACM" + std::to_string(portNum - 65);
  return {};
}

inline constexpr const char* kSerialPortNumbers =
    "the serial port, 1-32 ttyS0-31, 33-64 ttyUSB0-31, 65-96 ttyACM0-31 (in /dev)";

}  // namespace qtm614::tmex
