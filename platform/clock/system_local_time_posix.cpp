/*
 * Reads the system clock once and splits that one reading into local calendar fields and
 * milliseconds, so both parts describe the same instant.
 */
#include <chrono>
#include <ctime>

#include "platform/clock/system_local_time.h"

namespace qtm614 {

LocalDateTime systemLocalNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm parts{};
  localtime_r(&seconds, &parts);
  // tm counts years from 1900 and months from 0: 126 and 0 become 2026 and 1.
  return LocalDateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,       parts.tm_hour,
                       parts.tm_min,         parts.tm_sec,     static_cast<int>(ms)};
}

}  // namespace qtm614
