/*
 * Checks the clock that stands in for real time in tests: a sleep returns at once, moves local and
 * steady time together and runs the scheduled actions that fall due on the way. Setting the local
 * time leaves steady time as it was, and actions are scheduled on steady time. The last two tests
 * cover ScopedVirtualClock, which makes such a clock the current one for a scope and then puts the
 * previous one back.
 */
#include "platform/clock/virtual_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using qtm614::LocalDateTime;
using qtm614::VirtualClock;

TEST(VirtualClock, StartsAtItsDocumentedMoment) {
  VirtualClock clock;
  EXPECT_EQ(clock.localNow(), (LocalDateTime{2026, 1, 1, 12, 0, 0, 0}));
  EXPECT_EQ(clock.steadyMicros(), 0);
  EXPECT_EQ(clock.sleptMs(), 0u);
  EXPECT_EQ(clock.sleepCount(), 0u);
}

TEST(VirtualClock, SleepAdvancesBothTimesAtOnce) {
  VirtualClock clock;
  const std::vector<std::uint32_t> sleeps = {0, 1, 999, 65535, 3'600'000};
  std::int64_t steady = 0;
  std::uint64_t slept = 0;
  for (std::uint32_t ms : sleeps) {
    clock.sleepMs(ms);
    steady += std::int64_t{ms} * 1000;
    slept += ms;
    EXPECT_EQ(clock.steadyMicros(), steady);
    EXPECT_EQ(clock.sleptMs(), slept);
  }
  // The sleep of 0 ms counts as a sleep too, so the count is five although only four of them moved
  // the time.
  EXPECT_EQ(clock.sleepCount(), sleeps.size());
  // 12:00 + 1 h 1 min 6.535 s
  EXPECT_EQ(clock.localNow(), (LocalDateTime{2026, 1, 1, 13, 1, 6, 535}));
}

TEST(VirtualClock, SetLocalTimeLeavesSteadyTimeAlone) {
  VirtualClock clock;
  clock.sleepMs(250);
  // The moments are not in date order and some lie before 1970, so local time jumps both ways
  // while steady time must stay at the 250 ms already slept.
  const std::vector<LocalDateTime> moments = {
      {2016, 8, 28, 12, 4, 5, 0}, {1999, 12, 31, 23, 59, 59, 999},
      {2000, 2, 29, 0, 0, 0, 1},  {1969, 12, 31, 23, 59, 59, 500},
      {1900, 3, 1, 6, 30, 0, 0},  {2100, 12, 1, 18, 45, 30, 250},
  };
  for (const LocalDateTime& when : moments) {
    clock.setLocalTime(when);
    EXPECT_EQ(clock.localNow(), when) << when.year << "-" << when.month << "-" << when.day;
    EXPECT_EQ(clock.steadyMicros(), 250'000);
  }
}

TEST(VirtualClock, LocalDateRollsOverDaysMonthsAndYears) {
  struct Case {
    LocalDateTime start;
    std::uint32_t sleepMs;
    LocalDateTime expected;
  };
  // 2000 has a leap day and 2100 has none, as centuries are leap years only when divisible by 400.
  // The last case sleeps longer than a signed 32-bit count of milliseconds can hold: 4,000,000 s
  // is 46 days, 7 h, 6 min and 40 s, which leads from 1 January to 16 February.
  const std::vector<Case> cases = {
      {{2026, 1, 31, 23, 59, 59, 999}, 1, {2026, 2, 1, 0, 0, 0, 0}},
      {{2024, 2, 28, 23, 59, 59, 999}, 1, {2024, 2, 29, 0, 0, 0, 0}},  // leap year
      {{2023, 2, 28, 23, 59, 59, 999}, 1, {2023, 3, 1, 0, 0, 0, 0}},
      {{2100, 2, 28, 12, 0, 0, 0}, 86'400'000, {2100, 3, 1, 12, 0, 0, 0}},  // no leap day
      {{2000, 2, 28, 12, 0, 0, 0}, 86'400'000, {2000, 2, 29, 12, 0, 0, 0}},
      {{2026, 4, 30, 23, 0, 0, 0}, 3'600'000, {2026, 5, 1, 0, 0, 0, 0}},
      {{2026, 12, 31, 23, 59, 59, 999}, 1, {2027, 1, 1, 0, 0, 0, 0}},
      {{1969, 12, 31, 23, 59, 59, 999}, 1, {1970, 1, 1, 0, 0, 0, 0}},
      {{2026, 1, 1, 0, 0, 0, 0}, 4'000'000'000u, {2026, 2, 16, 7, 6, 40, 0}},
  };
  for (const Case& c : cases) {
    VirtualClock clock;
    clock.setLocalTime(c.start);
    clock.sleepMs(c.sleepMs);
    const LocalDateTime now = clock.localNow();
    EXPECT_EQ(now, c.expected) << "from " << c.start.year << "-" << c.start.month << "-"
                               << c.start.day << " got " << now.year << "-" << now.month << "-"
                               << now.day << " " << now.hour << ":" << now.minute << ":"
                               << now.second << "." << now.millisecond;
  }
}

// Each action records its name and the steady time at which it ran.
class Recorder {
 public:
  // The returned action refers to this recorder and to the clock, so both must outlive it. The
  // time is read when the action runs, not when it is scheduled.
  std::function<void()> note(std::string name, VirtualClock& clock) {
    return
        [this, name = std::move(name), &clock] { runs.emplace_back(name, clock.steadyMicros()); };
  }
  std::vector<std::pair<std::string, std::int64_t>> runs;
};

using Runs = std::vector<std::pair<std::string, std::int64_t>>;

TEST(VirtualClock, ScheduledActionsRunAtTheirMomentInOrder) {
  VirtualClock clock;
  Recorder rec;
  // Scheduled first but due last, so running in order of scheduling would fail the test.
  clock.afterMs(300, rec.note("c", clock));
  clock.afterMs(100, rec.note("a", clock));
  clock.atSteadyMicros(200'000, rec.note("b1", clock));
  clock.atSteadyMicros(200'000, rec.note("b2", clock));  // same moment: order of scheduling
  clock.afterMs(250, rec.note("edge", clock));           // exactly at the end of the sleep

  clock.sleepMs(250);
  EXPECT_EQ(rec.runs, (Runs{{"a", 100'000}, {"b1", 200'000}, {"b2", 200'000}, {"edge", 250'000}}));
  EXPECT_EQ(clock.steadyMicros(), 250'000);

  // 250 + 49 = 299 ms, one short of the moment c is due; the next sleep of 1 ms reaches it.
  clock.sleepMs(49);
  EXPECT_EQ(rec.runs.size(), 4u) << "c is due at 300 ms";
  clock.sleepMs(1);
  EXPECT_EQ(rec.runs.back(), (std::pair<std::string, std::int64_t>{"c", 300'000}));
}

TEST(VirtualClock, ActionsScheduledFromInsideAnActionAreHonoured) {
  VirtualClock clock;
  Recorder rec;
  clock.afterMs(100, [&] {
    rec.runs.emplace_back("outer", clock.steadyMicros());
    // Delays inside an action count from the action's own moment, 100 ms. This one is due at once
    // and still runs in the same sleep, the next is due at 150 ms, and the one of 500 ms is due at
    // 600 ms, exactly where the second sleep ends (200 + 400).
    clock.afterMs(0, rec.note("now", clock));
    clock.afterMs(50, rec.note("later", clock));
    clock.afterMs(500, rec.note("next sleep", clock));
  });
  clock.sleepMs(200);
  EXPECT_EQ(rec.runs, (Runs{{"outer", 100'000}, {"now", 100'000}, {"later", 150'000}}));
  clock.sleepMs(400);
  EXPECT_EQ(rec.runs.back(), (std::pair<std::string, std::int64_t>{"next sleep", 600'000}));
}

TEST(VirtualClock, PastMomentsRunAtTheNextSleepWithoutTurningTimeBack) {
  VirtualClock clock;
  clock.advanceMicros(1'000'000);
  Recorder rec;
  // Due at 10 µs, long past, so it runs at the next sleep and sees the current 1,000,000 µs and
  // not its own moment.
  clock.atSteadyMicros(10, rec.note("late", clock));
  clock.afterMs(1, rec.note("soon", clock));
  EXPECT_TRUE(rec.runs.empty()) << "advanceMicros runs nothing";
  // Even a sleep of 0 ms runs what is overdue, while "soon", due at 1,001,000 µs, has to wait.
  clock.sleepMs(0);
  EXPECT_EQ(rec.runs, (Runs{{"late", 1'000'000}}));
  clock.sleepMs(5);
  EXPECT_EQ(rec.runs, (Runs{{"late", 1'000'000}, {"soon", 1'001'000}}));
}

// An action that itself sleeps (a handler that pumps messages during the wait).
TEST(VirtualClock, NestedSleepsKeepTimeMonotonic) {
  VirtualClock clock;
  Recorder rec;
  clock.afterMs(100, [&] { clock.sleepMs(30); });
  clock.afterMs(120, rec.note("inside nested", clock));
  clock.afterMs(150, [&] { clock.sleepMs(100); });
  clock.afterMs(160, rec.note("inside second nested", clock));
  // At 100 ms the first action sleeps on to 130 ms, and the action due at 120 ms runs inside that
  // sleep. At 150 ms the next one sleeps on to 250 ms, past the outer end of 200 ms, and the outer
  // sleep must not set the time back.
  clock.sleepMs(200);
  EXPECT_EQ(rec.runs, (Runs{{"inside nested", 120'000}, {"inside second nested", 160'000}}));
  EXPECT_EQ(clock.steadyMicros(), 250'000) << "the nested sleep went past the outer end";
  EXPECT_EQ(clock.sleepCount(), 3u);
}

TEST(ScopedVirtualClock, InstallsAndRestores) {
  qtm614::Clock* before = &qtm614::currentClock();
  {
    qtm614::ScopedVirtualClock clock;
    EXPECT_EQ(&qtm614::currentClock(), &*clock);
    clock->setLocalTime({2016, 8, 28, 12, 4, 5, 0});
    // The free functions use the installed clock. 65,535 ms is 1 min 5.535 s, so 12:04:05 becomes
    // 12:05:10.535.
    qtm614::sleepMs(65535);
    EXPECT_EQ(qtm614::steadyMicros(), 65'535'000);
    EXPECT_EQ(qtm614::localNow(), (LocalDateTime{2016, 8, 28, 12, 5, 10, 535}));
  }
  EXPECT_EQ(&qtm614::currentClock(), before);
}

TEST(ScopedVirtualClock, NestedScopesRestoreTheOuterClock) {
  qtm614::ScopedVirtualClock outer;
  {
    qtm614::ScopedVirtualClock inner;
    qtm614::sleepMs(5);
    EXPECT_EQ(inner->steadyMicros(), 5000);
  }
  EXPECT_EQ(&qtm614::currentClock(), &*outer);
  qtm614::sleepMs(7);
  // 7000 and not 12000: the 5 ms slept in the inner scope went to the inner clock alone.
  EXPECT_EQ(outer->steadyMicros(), 7000);
}

}  // namespace
