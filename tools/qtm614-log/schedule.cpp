#include "tools/qtm614-log/schedule.h"

namespace qtm614::logger {

NextRound nextRound(std::int64_t firstMicros, std::int64_t periodMicros, std::uint64_t ended,
                    std::int64_t nowMicros) {
  NextRound next;
  next.index = ended + 1;
  const std::int64_t due = firstMicros + static_cast<std::int64_t>(next.index) * periodMicros;
  if (nowMicros <= due) {
    next.startMicros = due;
    return next;
  }
  // Late: start now, as the first of the times that went by; those after it are skipped.
  next.overran = true;
  next.startMicros = nowMicros;
  const auto passed = static_cast<std::uint64_t>((nowMicros - firstMicros) / periodMicros);
  next.skipped = passed > next.index ? passed - next.index : 0;
  next.index = passed;
  return next;
}

}  // namespace qtm614::logger
