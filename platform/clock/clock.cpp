#include "platform/clock/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace qtm614 {
namespace {

class SystemClock : public Clock {
 public:
  LocalDateTime localNow() override {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return LocalDateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,       parts.tm_hour,
                         parts.tm_min,         parts.tm_sec,     static_cast<int>(ms)};
  }

  std::int64_t steadyMicros() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  void sleepMs(std::uint32_t ms) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

SystemClock systemClock;
Clock* installed = &systemClock;

}  // namespace

Clock& currentClock() { return *installed; }

void installClock(Clock* clock) { installed = clock != nullptr ? clock : &systemClock; }

}  // namespace qtm614
