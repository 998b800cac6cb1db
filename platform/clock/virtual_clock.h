#pragma once
// A clock for tests: sleeping advances time at once, and actions can be scheduled to run when
// sleeping reaches a given moment (for instance a click in the middle of a wait).

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/clock/clock.h"

namespace qtm614 {

class VirtualClock : public Clock {
 public:
  // Starts at 1 January 2026, 12:00:00.000 local time, steady time 0.
  VirtualClock();

  LocalDateTime localNow() override;
  std::int64_t steadyMicros() override;
  // Advances time by ms at once, running every scheduled action whose moment is reached, in the
  // order of their moments, with the clock standing at that moment.
  void sleepMs(std::uint32_t ms) override;

  // Sets the local date and time; steady time is not affected.
  void setLocalTime(const LocalDateTime& when);
  // Advances time by us microseconds without running scheduled actions.
  void advanceMicros(std::int64_t us);
  // Runs action when a sleep reaches steady time atMicros (or at the next sleep if that moment
  // has passed already). Actions scheduled from inside an action are honoured.
  void atSteadyMicros(std::int64_t atMicros, std::function<void()> action);
  // Same, ms milliseconds after now.
  void afterMs(std::uint32_t ms, std::function<void()> action);

  // Advances time to steady time endMicros as a sleep would, running the actions due on the way,
  // without counting as a sleep (a toolkit waiting for its next event, say).
  void runUntil(std::int64_t endMicros);
  // The moment of the earliest scheduled action, if any.
  std::optional<std::int64_t> nextActionMicros() const;

  // Total milliseconds slept and number of sleep calls since construction.
  std::uint64_t sleptMs() const { return sleptMicros_ / 1000; }
  std::uint64_t sleepCount() const { return sleepCount_; }

 private:
  struct Pending {
    std::int64_t atMicros;
    std::uint64_t order;
    std::function<void()> action;
  };
  std::int64_t steadyMicros_ = 0;
  std::int64_t localEpochMicros_ = 0;  // local time as microseconds since 1970-01-01 00:00
  std::uint64_t sleptMicros_ = 0;
  std::uint64_t sleepCount_ = 0;
  std::uint64_t nextOrder_ = 0;
  std::vector<Pending> pending_;
};

// Installs a VirtualClock for the lifetime of the object, then puts back the clock it replaced.
class ScopedVirtualClock {
 public:
  ScopedVirtualClock() : previous_(&currentClock()) { installClock(&clock_); }
  ~ScopedVirtualClock() { installClock(previous_); }
  ScopedVirtualClock(const ScopedVirtualClock&) = delete;
  ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;
  VirtualClock& operator*() { return clock_; }
  VirtualClock* operator->() { return &clock_; }

 private:
  Clock* previous_;
  VirtualClock clock_;
};

}  // namespace qtm614
