/*
 * Formats times and readings as text for the CSV log and does no file access itself.
 * readingsLine() passes its text fields through csvField(), so a comma or quote inside one cannot
 * shift the columns.
 */
#include "platform/csvlog/readings_csv.h"

#include <chrono>
#include <cstdio>

namespace qtm614::csvlog {

std::string isoTimestampUtc(std::int64_t utcMillis) {
  using namespace std::chrono;
  const sys_time<milliseconds> t{milliseconds(utcMillis)};
  // floor rounds toward the past, which keeps the time of day non-negative before 1970: -1 gives
  // 1969-12-31T23:59:59.999Z.
  const sys_days day = floor<days>(t);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> time{t - day};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()),
                static_cast<int>(time.subseconds().count()));
  return text;
}

std::int64_t systemUtcMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string csvField(const std::string& text) {
  // Text without special characters comes back unchanged; a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string readingsLine(const std::string& timestamp, const std::string& rom, std::uint8_t family,
                         const std::string& celsius, const std::string& status) {
  char code[8];
  // Two digits with a leading zero, so 5 is written as 05; hexadecimal digits need no quoting.
  std::snprintf(code, sizeof code, "%02X", family);
  return csvField(timestamp) + "," + csvField(rom) + "," + code + "," + csvField(celsius) + "," +
         csvField(status) + "\r\n";
}

}  // namespace qtm614::csvlog
