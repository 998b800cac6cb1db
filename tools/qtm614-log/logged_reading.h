#pragma once
// A chip's result of a round as the outputs carry it, and its CSV line.

#include <cstdint>
#include <string>

#include "platform/tmex/temperature_round.h"
#include "tools/qtm614-log/reading_sink.h"

namespace qtm614::logger {

// ok, crc, absent, short, power-on, adapter.
const char* statusWord(tmex::ChipStatus status);

LoggedReading loggedReading(const tmex::ChipReading& chip, const std::string& timestamp);

// Sixteenths of a degree as the shortest exact decimal with at least one decimal: "21.5",
// "-10.125", "85.0".
std::string celsiusText(std::int32_t sixteenths);

// The reading's CSV line (platform/csvlog/readings_csv.h), celsius empty unless the status is ok.
std::string csvLine(const LoggedReading& reading);

}  // namespace qtm614::logger
