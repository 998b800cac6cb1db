/*
 * Keeps simulated time as two microsecond counters, one steady and one local, that advance
 * together; setting the local time moves only the local one. Sleeping goes through runUntil(),
 * which steps from one scheduled action to the next and runs each inside the call, so no real
 * waiting happens. Dates are worked out from the local counter by day-number arithmetic.
 */
#include "platform/clock/virtual_clock.h"

#include <algorithm>
#include <utility>

namespace qtm614 {
namespace {

constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years start in March here, so that the leap day comes last; January and February belong to the
  // year before. 2026-01-01 becomes year 2025, day 306 of it.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 years, 719468 the days from 0000-03-01 to 1970-01-01. For
  // 2026-01-01: 5 * 146097 + 9437 - 719468 = 20454.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0));
}

}  // namespace

VirtualClock::VirtualClock() { setLocalTime(LocalDateTime{2026, 1, 1, 12, 0, 0, 0}); }

LocalDateTime VirtualClock::localNow() {
  // Rounds down instead of toward zero, so a moment before 1970 still has a non-negative time of
  // day: -1 microsecond is day -1, 23:59:59.999.
  const std::int64_t days =
      (localEpochMicros_ >= 0 ? localEpochMicros_ : localEpochMicros_ - kMicrosPerDay + 1) /
      kMicrosPerDay;
  std::int64_t inDay = localEpochMicros_ - days * kMicrosPerDay;
  LocalDateTime t;
  civilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(inDay / 3'600'000'000LL);
  inDay %= 3'600'000'000LL;
  t.minute = static_cast<int>(inDay / 60'000'000LL);
  inDay %= 60'000'000LL;
  t.second = static_cast<int>(inDay / 1'000'000LL);
  t.millisecond = static_cast<int>((inDay % 1'000'000LL) / 1000);
  return t;
}

std::int64_t VirtualClock::steadyMicros() { return steadyMicros_; }

void VirtualClock::setLocalTime(const LocalDateTime& when) {
  localEpochMicros_ =
      daysFromCivil(when.year, static_cast<unsigned>(when.month), static_cast<unsigned>(when.day)) *
          kMicrosPerDay +
      ((static_cast<std::int64_t>(when.hour) * 60 + when.minute) * 60 + when.second) * 1'000'000LL +
      static_cast<std::int64_t>(when.millisecond) * 1000;
}

void VirtualClock::advanceMicros(std::int64_t us) {
  steadyMicros_ += us;
  localEpochMicros_ += us;
}

void VirtualClock::atSteadyMicros(std::int64_t atMicros, std::function<void()> action) {
  pending_.push_back(Pending{atMicros, nextOrder_++, std::move(action)});
}

void VirtualClock::afterMs(std::uint32_t ms, std::function<void()> action) {
  atSteadyMicros(steadyMicros_ + static_cast<std::int64_t>(ms) * 1000, std::move(action));
}

void VirtualClock::sleepMs(std::uint32_t ms) {
  ++sleepCount_;
  sleptMicros_ += static_cast<std::uint64_t>(ms) * 1000;
  // The end is fixed before any action runs, so an action that sleeps uses up part of this sleep:
  // within 100 ms, an action at 40 that sleeps 30 leaves the clock at 70, and the outer sleep
  // still ends at 100.
  runUntil(steadyMicros_ + static_cast<std::int64_t>(ms) * 1000);
}

void VirtualClock::runUntil(std::int64_t endMicros) {
  for (;;) {
    // The earliest due action; ties keep the order in which they were scheduled.
    auto due =
        std::min_element(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
          return a.atMicros != b.atMicros ? a.atMicros < b.atMicros : a.order < b.order;
        });
    if (due == pending_.end() || due->atMicros > endMicros) break;
    // Taken out of the list before it runs: the action may schedule another, which can reallocate
    // the vector, or sleep and enter this loop again.
    Pending next = std::move(*due);
    pending_.erase(due);
    // An overdue action runs at the current time; the clock is not turned back.
    if (next.atMicros > steadyMicros_) advanceMicros(next.atMicros - steadyMicros_);
    next.action();
  }
  if (endMicros > steadyMicros_) advanceMicros(endMicros - steadyMicros_);
}

std::optional<std::int64_t> VirtualClock::nextActionMicros() const {
  std::optional<std::int64_t> next;
  for (const Pending& p : pending_) {
    if (!next || p.atMicros < *next) next = p.atMicros;
  }
  return next;
}

}  // namespace qtm614
