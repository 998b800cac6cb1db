#pragma once
// What a session start asks of a port type's factory.

#include <cstdint>
#include <string>

namespace qtm614::tmex {

struct PortRequest {
  std::int16_t portType = 0;
  std::int16_t portNum = 0;
  // For serial port types: the path bound to this port number (bindPortPath in registry.h), or
  // else the standard one (standardSerialPath); empty when neither applies.
  std::string devicePath;
  void* options = nullptr;  // as given to TMExtendedStartSession; usually null
};

// Port numbers of serial adapters on Linux: 1-32 -> /dev/ttyS0-31, 33-64 -> /dev/ttyUSB0-31,
// 65-96 -> /dev/ttyACM0-31; any other number has no standard path (empty).
inline std::string posixSerialPath(std::int16_t portNum) {
  if (portNum >= 1 && portNum <= 32) return "/dev/ttyS" + std::to_string(portNum - 1);
  if (portNum >= 33 && portNum <= 64) return "/dev/ttyUSB" + std::to_string(portNum - 33);
  if (portNum >= 65 && portNum <= 96) return "/dev/ttyACM" + std::to_string(portNum - 65);
  return {};
}

// Port numbers on Windows, the vendor's numbering: n -> COMn (1-255), as a device path that also
// reaches COM10 and above; any other number has no path (empty).
inline std::string windowsSerialPath(std::int16_t portNum) {
  if (portNum >= 1 && portNum <= 255) return "\\\\.\\COM" + std::to_string(portNum);
  return {};
}

// The rule of the system the library is built for (one of the two above).
std::string standardSerialPath(std::int16_t portNum);

}  // namespace qtm614::tmex
