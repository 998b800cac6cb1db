#pragma once
// The byte pipe to a serial adapter. Every operation that waits has a deadline, so a silent or
// vanished device never hangs the caller.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace qtm614::ds2480b {

enum class IoStatus : std::uint8_t {
  Ok,
  TimedOut,  // the device did not answer in time
  Closed,    // the device went away (unplugged, hung up, end of file)
  Failed,    // any other error of the system
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // Writes all bytes before the deadline.
  virtual IoStatus write(std::span<const std::uint8_t> bytes,
                         std::chrono::milliseconds timeout) = 0;
  // Reads exactly bytes.size() bytes before the deadline.
  virtual IoStatus read(std::span<std::uint8_t> bytes, std::chrono::milliseconds timeout) = 0;
  // Reads and drops whatever arrives during the given time; also serves as a pause that lets the
  // device settle. Fails only when the device went away.
  virtual IoStatus discardFor(std::chrono::milliseconds duration) = 0;
  // Drops what is waiting in both directions.
  virtual void flush() = 0;
  // Holds the line in the break state briefly. Devices that cannot send a break ignore it.
  virtual void sendBreak() = 0;
  // Runs the line at `baud` (9600, 19200, 57600 or 115200) from now on. Bytes already written
  // leave at the old rate first: a baud change sent to an adapter must reach it at the rate it
  // still listens at.
  virtual IoStatus setLineRate(unsigned baud) = 0;
};

struct SerialOpenResult {
  std::unique_ptr<SerialPort> port;  // null when the device could not be opened
  int error = 0;                     // errno of the failure
  std::string reason;                // the system's text for it
};

// Opens a terminal device as 9600 baud 8N1, raw, no flow control, no hang-up on close, without
// making it the controlling terminal; raises DTR and RTS, which power DS9097U-style adapters.
SerialOpenResult openPosixSerialPort(const std::string& path);

using SerialOpener = std::function<SerialOpenResult(const std::string& path)>;

}  // namespace qtm614::ds2480b
