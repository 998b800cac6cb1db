// The conversion wait: naps of 150 ms until the allowance is reached, the message pump after
// every nap, and an early end once closing has begun.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "reading_support.h"

namespace reading_tests {
namespace {

struct WaitCase {
  std::uint16_t ms;
  std::uint64_t naps;
};

class WaitABitTest : public ReadingFixture, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitABitTest, NapsUntilTheAllowanceAndPumpsAfterEachNap) {
  const WaitCase c = GetParam();
  makeWindows();
  // One message posted in the middle of every nap; the pump after that nap hands it over.
  std::vector<std::int64_t> handedOverMs;
  for (std::uint64_t k = 0; k < c.naps; ++k) {
    clock->afterMs(static_cast<std::uint32_t>(k * 150 + 75), [this, &handedOverMs] {
      ui.post([&handedOverMs] { handedOverMs.push_back(qtm614::steadyMicros() / 1000); });
    });
  }

  w().WaitABit(c.ms);

  EXPECT_EQ(clock->sleepCount(), c.naps);
  EXPECT_EQ(clock->sleptMs(), c.naps * 150);
  std::vector<std::int64_t> expected;
  for (std::uint64_t k = 1; k <= c.naps; ++k)
    expected.push_back(static_cast<std::int64_t>(k * 150));
  EXPECT_EQ(handedOverMs, expected);
}

INSTANTIATE_TEST_SUITE_P(Allowances, WaitABitTest,
                         ::testing::Values(WaitCase{0, 1}, WaitCase{150, 1}, WaitCase{151, 2},
                                           WaitCase{800, 6}, WaitCase{1000, 7}, WaitCase{1600, 11},
                                           WaitCase{65535, 437}),
                         [](const auto& info) { return std::to_string(info.param.ms) + "ms"; });

TEST_F(ReadingFixture, WaitEndsAtTheNapInWhichClosingBegan) {
  makeWindows();
  clock->afterMs(400, [this] { postClick(w().buQuit); });

  w().WaitABit(65535);

  EXPECT_TRUE(w().closingBegun);
  EXPECT_EQ(clock->sleepCount(), 3u);
}

}  // namespace
}  // namespace reading_tests
