/*
 * Copies the local time from GetLocalTime field by field; SYSTEMTIME already counts months from 1.
 */
#include <windows.h>

#include "platform/clock/system_local_time.h"

namespace qtm614 {

LocalDateTime systemLocalNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return LocalDateTime{now.wYear,   now.wMonth,  now.wDay,         now.wHour,
                       now.wMinute, now.wSecond, now.wMilliseconds};
}

}  // namespace qtm614
