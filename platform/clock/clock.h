#pragma once
// The one source of "now" and of sleeping. Production code uses the system clock; tests install a
// VirtualClock, in which sleeping advances time at once.

#include <cstdint>
#include <functional>

namespace qtm614 {

// A local calendar date and time of day.
struct LocalDateTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime localNow() = 0;
  // A monotonic count of microseconds; only differences mean anything.
  virtual std::int64_t steadyMicros() = 0;
  virtual void sleepMs(std::uint32_t ms) = 0;
};

// The installed clock (the system clock unless a test installed another).
Clock& currentClock();
// Installs a clock; nullptr puts the system clock back. The caller keeps ownership.
void installClock(Clock* clock);

inline LocalDateTime localNow() { return currentClock().localNow(); }
inline std::int64_t steadyMicros() { return currentClock().steadyMicros(); }
inline void sleepMs(std::uint32_t ms) { currentClock().sleepMs(ms); }

}  // namespace qtm614
