#pragma once
// The CSV columns of logged readings, shared by the logger and the program:
// timestamp,rom,family,celsius,status with CR LF line ends (RFC 4180).

#include <cstdint>
#include <string>

namespace qtm614::csvlog {

inline constexpr const char* kReadingsHeader = "timestamp,rom,family,celsius,status\r\n";

// Milliseconds since 1970-01-01 00:00 UTC as "2026-12-25T06:50:01.123Z" (ISO 8601, UTC).
std::string isoTimestampUtc(std::int64_t utcMillis);

// The system's time now, in milliseconds since 1970-01-01 00:00 UTC.
std::int64_t systemUtcMillis();

// One field as RFC 4180 asks: quoted (quotes doubled) when it holds a comma, a quote or a line
// end, as it is otherwise.
std::string csvField(const std::string& text);

// A line with its CR LF. rom: 16 hexadecimal digits; family: the family code, written as two
// hexadecimal digits; celsius: empty unless status is "ok".
std::string readingsLine(const std::string& timestamp, const std::string& rom, std::uint8_t family,
                         const std::string& celsius, const std::string& status);

}  // namespace qtm614::csvlog
