#pragma once
// A virtual clock that two threads may use at once: a program's thread sleeps on it (a conversion
// wait that costs no real time) while the emulator's thread runs the simulated chips, which read
// it. Installed for its lifetime; the clock it replaced comes back afterwards.

#include <mutex>

#include "platform/clock/virtual_clock.h"

namespace qtm614 {

class SharedVirtualClock : public Clock {
 public:
  SharedVirtualClock() : previous_(&currentClock()) { installClock(this); }
  ~SharedVirtualClock() override { installClock(previous_); }
  SharedVirtualClock(const SharedVirtualClock&) = delete;
  SharedVirtualClock& operator=(const SharedVirtualClock&) = delete;

  LocalDateTime localNow() override {
    std::lock_guard lock(mutex_);
    return clock_.localNow();
  }
  std::int64_t steadyMicros() override {
    std::lock_guard lock(mutex_);
    return clock_.steadyMicros();
  }
  void sleepMs(std::uint32_t ms) override {
    std::lock_guard lock(mutex_);
    clock_.sleepMs(ms);
  }

 private:
  Clock* previous_;
  std::mutex mutex_;
  VirtualClock clock_;
};

}  // namespace qtm614
