#pragma once
// An option beyond the windows: with the settings key [Log] "CSV File" set, every reading the
// program displays is also appended to that file, in the logger's CSV columns
// (platform/csvlog/readings_csv.h). A write that fails is reported once (a box and standard
// error) and never stops a reading.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/csvlog/csv_log.h"

class ReadingLog {
 public:
  // path: the key's value; a relative one is taken from settingsFolder (with its trailing
  // separator). Empty: nothing is logged.
  void configure(const std::string& path, const std::string& settingsFolder);
  bool active() const { return file_ != nullptr; }
  // A displayed reading of the chip (16 hexadecimal digits, family code last) in centi-kelvin.
  void append(const std::string& chipId, std::uint16_t centiKelvin);

 private:
  std::unique_ptr<qtm614::csvlog::CsvLog> file_;
  bool failureReported_ = false;
};
