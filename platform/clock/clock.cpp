/*
 * Holds the process-wide pointer to the clock behind the free time and sleep functions; it begins
 * at a built-in system clock and can be swapped at run time.
 */
#include "platform/clock/clock.h"

#include <chrono>
#include <thread>

#include "platform/clock/system_local_time.h"

namespace qtm614 {
namespace {

class SystemClock : public Clock {
 public:
  LocalDateTime localNow() override { return systemLocalNow(); }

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

// The pointer never becomes null, so currentClock() can dereference it unchecked.
void installClock(Clock* clock) { installed = clock != nullptr ? clock : &systemClock; }

}  // namespace qtm614
