#include <gtest/gtest.h>

#include <ctime>

#include "platform/clock/clock.h"

namespace {

std::time_t preciseSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec;
}

// The system clock is not slept on here; only its readings are checked.
TEST(SystemClock, LocalTimeMatchesTheOperatingSystem) {
  qtm614::installClock(nullptr);
  for (int attempt = 0; attempt < 3; ++attempt) {
    // time() reads a coarse clock that may lag the precise one by a few milliseconds, so the
    // seconds are taken from the precise clock on either side.
    const std::time_t before = preciseSeconds();
    const qtm614::LocalDateTime now = qtm614::localNow();
    if (preciseSeconds() != before) continue;  // the second turned in between: look again
    std::tm parts{};
    localtime_r(&before, &parts);
    EXPECT_EQ(now.year, parts.tm_year + 1900);
    EXPECT_EQ(now.month, parts.tm_mon + 1);
    EXPECT_EQ(now.day, parts.tm_mday);
    EXPECT_EQ(now.hour, parts.tm_hour);
    EXPECT_EQ(now.minute, parts.tm_min);
    EXPECT_EQ(now.second, parts.tm_sec);
    EXPECT_GE(now.millisecond, 0);
    EXPECT_LE(now.millisecond, 999);
    return;
  }
  FAIL() << "the second kept turning";
}

TEST(SystemClock, SteadyTimeNeverGoesBack) {
  qtm614::installClock(nullptr);
  std::int64_t previous = qtm614::steadyMicros();
  for (int i = 0; i < 1000; ++i) {
    const std::int64_t now = qtm614::steadyMicros();
    ASSERT_GE(now, previous);
    previous = now;
  }
}

}  // namespace
