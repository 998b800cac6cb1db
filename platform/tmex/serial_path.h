#pragma once
// The device-path rules of serial port types: one per system, both here so that both are tested
// on every system; standardSerialPath is the rule of the system the library is built for.

#include <cstdint>
#include <string>

namespace qtm614::tmex {

// Linux: 1-32 -> /dev/ttyS0-31, 33-64 -> /dev/ttyUSB0-31, 65-96 -> /dev/ttyACM0-31; any other
// number has no standard path (empty).
inline std::string posixSerialPath(std::int16_t portNum) {
  if (portNum >= 1 && portNum <= 32) return "/dev/ttyS" + std::to_string(portNum - 1);
  if (portNum >= 33 && portNum <= 64) return "/dev/ttyUSB" + std::to_string(portNum - 33);
  if (portNum >= 65 && portNum <= 96) return "/dev/ttyACM" + std::to_string(portNum - 65);
  return {};
}

// Windows, the vendor's numbering: n -> COMn (1-255), as a device path, which also reaches COM10
// and above; any other number has no path (empty).
inline std::string windowsSerialPath(std::int16_t portNum) {
  if (portNum >= 1 && portNum <= 255) return "\\\\.\\COM" + std::to_string(portNum);
  return {};
}

// What a port number means, for usage texts, and the short form for messages.
inline constexpr const char* kPosixSerialPortNumbers =
    "the serial port, 1-32 ttyS0-31, 33-64 ttyUSB0-31, 65-96 ttyACM0-31 (in /dev)";
inline constexpr const char* kPosixSerialPortRanges = "1-32 ttyS, 33-64 ttyUSB, 65-96 ttyACM";
inline constexpr const char* kWindowsSerialPortNumbers = "the serial port, n = COMn (1-255)";
inline constexpr const char* kWindowsSerialPortRanges = "1-255 COM1-COM255";
// A device path as a user would give one.
inline constexpr const char* kPosixSerialPathExample = "/dev/ttyUSB0 or a pty";
inline constexpr const char* kWindowsSerialPathExample = R"(\\.\COM3)";

#ifdef _WIN32
inline std::string standardSerialPath(std::int16_t portNum) { return windowsSerialPath(portNum); }
inline constexpr const char* kSerialPortNumbers = kWindowsSerialPortNumbers;
inline constexpr const char* kSerialPortRanges = kWindowsSerialPortRanges;
inline constexpr const char* kSerialPathExample = kWindowsSerialPathExample;
#else
inline std::string standardSerialPath(std::int16_t portNum) { return posixSerialPath(portNum); }
inline constexpr const char* kSerialPortNumbers = kPosixSerialPortNumbers;
inline constexpr const char* kSerialPortRanges = kPosixSerialPortRanges;
inline constexpr const char* kSerialPathExample = kPosixSerialPathExample;
#endif

}  // namespace qtm614::tmex
