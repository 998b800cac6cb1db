// When rounds start: on their own schedule, the next at once after an overrun, the times that
// went by during it skipped.

#include "tools/qtm614-log/schedule.h"

#include <gtest/gtest.h>

namespace qtm614::logger {
namespace {

TEST(RoundSchedule, NextRoundTimes) {
  struct Case {
    std::int64_t first, period;
    std::uint64_t ended;
    std::int64_t now;
    NextRound expected;
  };
  const Case cases[] = {
      // On time: the next scheduled moment, however early the round ended.
      {0, 10, 0, 1, {10, 1, false, 0}},
      {0, 10, 0, 10, {10, 1, false, 0}},
      {5, 10, 3, 36, {45, 4, false, 0}},
      // Late by a little: at once, in the slot it missed.
      {0, 10, 0, 12, {12, 1, true, 0}},
      // Late by more than a period: at once, the slots that went by skipped.
      {0, 10, 0, 25, {25, 2, true, 1}},
      {0, 10, 4, 93, {93, 9, true, 4}},
  };
  for (const Case& c : cases) {
    const NextRound n = nextRound(c.first, c.period, c.ended, c.now);
    EXPECT_EQ(n.startMicros, c.expected.startMicros) << c.now;
    EXPECT_EQ(n.index, c.expected.index) << c.now;
    EXPECT_EQ(n.overran, c.expected.overran) << c.now;
    EXPECT_EQ(n.skipped, c.expected.skipped) << c.now;
  }
}

}  // namespace
}  // namespace qtm614::logger
