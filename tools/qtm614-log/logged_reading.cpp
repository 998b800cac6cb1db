/*
 * Converts a chip's result into the form the sinks receive, and that form into a CSV line. The
 * temperature travels as a double in degrees but starts and ends as whole sixteenths.
 */
#include "tools/qtm614-log/logged_reading.h"

#include "platform/csvlog/readings_csv.h"
#include "tools/qtm614-scan/scan.h"

namespace qtm614::logger {
const char* statusWord(tmex::ChipStatus status) {
  switch (status) {
    case tmex::ChipStatus::Ok:
      return "ok";
    case tmex::ChipStatus::Crc:
      return "crc";
    case tmex::ChipStatus::Absent:
      return "absent";
    case tmex::ChipStatus::Short:
      return "short";
    case tmex::ChipStatus::PowerOn:
      return "power-on";
    case tmex::ChipStatus::Adapter:
      break;
  }
  // Reached for Adapter and for a value outside the enum, so the result is never null.
  return "adapter";
}

LoggedReading loggedReading(const tmex::ChipReading& chip, const std::string& timestamp) {
  LoggedReading r;
  r.timestamp = timestamp;
  r.rom = tmex::romToHex(chip.rom);
  r.family = tmex::romFamily(chip.rom);
  r.status = statusWord(chip.status);
  // Left unset for any other status. 344 sixteenths give 21.5.
  if (chip.status == tmex::ChipStatus::Ok) r.celsius = chip.sixteenths / 16.0;
  return r;
}

std::string celsiusText(std::int32_t sixteenths) {
  // Sixteenths are exact in four decimals; trailing zeros go, one decimal stays.
  std::string s = scan::celsiusDigits(sixteenths);
  while (s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
  return s;
}

std::string csvLine(const LoggedReading& reading) {
  std::string celsius;
  if (reading.status == "ok" && reading.celsius) {
    // The cast loses nothing, because sixteenths are exact in a double: -162 becomes -10.125 and
    // comes back as -162.
    celsius = celsiusText(static_cast<std::int32_t>(*reading.celsius * 16.0));
  }
  return csvlog::readingsLine(reading.timestamp, reading.rom, reading.family, celsius,
                              reading.status);
}

}  // namespace qtm614::logger
