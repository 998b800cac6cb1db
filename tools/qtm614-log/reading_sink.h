#pragma once
#include <cstdint>
#include <optional>
#include <string>

// One chip's result of one round, as the CSV line and the MQTT state carry it.
struct LoggedReading {
  std::string timestamp;          // ISO 8601 UTC with milliseconds, "2026-12-25T06:50:01.123Z"
  std::string rom;                // 16 hex digits in the chip ID box's spelling (family byte last)
  std::uint8_t family = 0;        // 0x28 DS18B20, 0x10 DS18S20, ...
  std::optional<double> celsius;  // set only when status is "ok"
  std::string status;             // ok, crc, absent, short, power-on, adapter
};

// Where readings go: the CSV writer, the MQTT publisher. Called on the round's thread; an
// implementation never blocks on the network.
class ReadingSink {
 public:
  virtual ~ReadingSink() = default;
  virtual void publish(const LoggedReading& reading) = 0;
  virtual void roundEnded() {}
  // Ends cleanly (flush; MQTT: publish offline and disconnect).
  virtual void close() {}
};
