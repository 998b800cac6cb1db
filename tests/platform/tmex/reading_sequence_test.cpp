// The program's reading sequence through the eight entry points, on the simulated networks.

#include "tests/support/reading_sequence.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/devices/temperature_profile.h"
#include "tests/platform/tmex/library_fixture.h"

namespace qtm614::tmex {
namespace {

using Reading = ::qtm614::testing::ReadingRecord;
using ::qtm614::testing::PullUp;

// Runs the whole reading of one chip, from the first access through the conversion to the
// scratchpad, on simulated networks that each behave differently. A test opens a numbered network,
// calls read() and checks failedAt, the step that stopped the sequence, or the raw value. An empty
// failedAt means that the sequence ran to its end. Reset counts, temperature and stored
// conversions carry over between readings within a test, so the order of calls matters there.
class TmexReadingSequence : public testing::LibraryTest {
 protected:
  // The program's reading, the conversion wait on the virtual clock. armed: the pull-up is armed
  // before Convert T instead of being set after it.
  Reading read(std::int32_t h, RomId rom, std::uint32_t waitMs, bool armed = false) {
    ::qtm614::testing::ReadingOptions options;
    options.pullUp = armed ? PullUp::ArmedBeforeConvert : PullUp::SetAfterConvert;
    // The lambda refers to waitMs and the fixture, so options must not outlive this call.
    options.conversionWait = [&] { clock_->sleepMs(waitMs); };
    return ::qtm614::testing::readChip(h, rom, options);
  }
};

TEST_F(TmexReadingSequence, Network1GivesItsDriftingTemperature) {
  // In sixteenths of a degree: 21 * 16 = 336 is the middle and 12 the swing, which gives the
  // bounds 324 and 348 below. The period is 20 minutes in microseconds.
  const devices::TemperatureProfile profile = {21 * 16, 12, 20 * 60'000'000LL, 0};
  const std::int32_t h = open(1);
  for (int i = 0; i < 4; ++i) {
    // Taken before the reading, because the value has to match the temperature at its start, not
    // after the 900 ms wait.
    const std::int64_t start = clock_->steadyMicros();
    const Reading r = read(h, simulated::kPort1Chip, 900);
    ASSERT_EQ(r.failedAt, "") << r.failedAnswer;
    EXPECT_EQ(raw(r.scratchpad), profile.sixteenthsAt(start)) << "reading " << i;
    EXPECT_GE(raw(r.scratchpad), 20 * 16 + 4);
    EXPECT_LE(raw(r.scratchpad), 21 * 16 + 12);
    clock_->sleepMs(3 * 60'000);
  }
}

TEST_F(TmexReadingSequence, TooShortAWaitGivesThePreviousValue) {
  const std::int32_t h = open(1);
  const Reading first = read(h, simulated::kPort1Chip, 900);
  ASSERT_EQ(first.failedAt, "");
  EXPECT_NE(raw(first.scratchpad), 0x0550);
  // Gives the temperature time to drift, so that an unchanged value points to the old conversion.
  clock_->sleepMs(5 * 60'000);
  const Reading early = read(h, simulated::kPort1Chip, 300);
  ASSERT_EQ(early.failedAt, "");
  EXPECT_EQ(raw(early.scratchpad), raw(first.scratchpad));
}

TEST_F(TmexReadingSequence, Network2ReadsEachChip) {
  const std::int32_t h = open(2);
  for (const RomId rom :
       {simulated::kNetwork2ChipA, simulated::kNetwork2ChipB, simulated::kNetwork2ChipC}) {
    const Reading r = read(h, rom, 900);
    EXPECT_EQ(r.failedAt, "") << romToHex(rom);
    // Both constants are the power-on value of 85 degrees: family 10 counts halves (85 * 2 =
    // 0x00AA), the others sixteenths (85 * 16 = 0x0550). A different value shows that a conversion
    // took place.
    EXPECT_NE(raw(r.scratchpad), romFamily(rom) == 0x10 ? 0x00AA : 0x0550) << romToHex(rom);
  }
}

TEST_F(TmexReadingSequence, FaultsShowWhereTheProgramExpectsThem) {
  struct Case {
    std::int16_t network;
    const char* failedAt;
    std::int16_t result;
  };
  // Network 3 answers no access at all; network 4 gets as far as Convert T (44), which comes back
  // as 255 instead of its echo.
  for (const Case& c : {Case{3, "TMStrongAccess", 0}, Case{4, "TMTouchByte 44", 255}}) {
    const std::int32_t h = open(c.network);
    const Reading r = read(h, simulated::kPort1Chip, 900);
    EXPECT_EQ(r.failedAt, c.failedAt) << "network " << c.network;
    EXPECT_EQ(r.failedAnswer, c.result) << "network " << c.network;
  }
}

TEST_F(TmexReadingSequence, Network5FailsItsCrcOnEveryThirdReading) {
  const std::int32_t h = open(5);
  for (int i = 1; i <= 6; ++i) {
    const Reading r = read(h, simulated::kPort1Chip, 900);
    EXPECT_EQ(r.failedAt, i % 3 == 0 ? "CRC" : "") << "reading " << i;
  }
}

TEST_F(TmexReadingSequence, Network6NeedsThePullUpArmedBeforeConvertT) {
  const std::int32_t h = open(6);
  // As the program does it, the pull-up comes after the byte: the chip browns out and the
  // power-on value stays.
  Reading r = read(h, simulated::kParasiteChip, 900);
  ASSERT_EQ(r.failedAt, "");
  // The brown-out raises no error: failedAt is empty, and only the value gives it away.
  EXPECT_EQ(raw(r.scratchpad), 0x0550);
  r = read(h, simulated::kParasiteChip, 900, true);
  ASSERT_EQ(r.failedAt, "");
  EXPECT_NE(raw(r.scratchpad), 0x0550);
  const std::int16_t converted = raw(r.scratchpad);
  // After ten minutes a conversion that worked could show a new temperature; the unarmed reading
  // must still return the stored one.
  clock_->sleepMs(10 * 60'000);
  r = read(h, simulated::kParasiteChip, 900);
  EXPECT_EQ(raw(r.scratchpad), converted) << "the old value stays";
}

TEST_F(TmexReadingSequence, Network7LosesContactOnEveryFifthReset) {
  const std::int32_t h = open(7);  // reset 1
  // Readings use two resets each: 2-3, 4-5, 6-7, 8-9, 10-11.
  const char* expected[] = {"", "TMAccess", "", "", "TMStrongAccess"};
  for (int i = 0; i < 5; ++i) {
    const Reading r = read(h, simulated::kPort1Chip, 900);
    EXPECT_EQ(r.failedAt, expected[i]) << "reading " << i + 1;
    if (!r.failedAt.empty()) {
      EXPECT_EQ(r.failedAnswer, 0);
    }
  }
}

TEST_F(TmexReadingSequence, Network8AdapterStopsAnsweringAfterAWhile) {
  const std::int32_t h = open(8);  // reset 1
  EXPECT_EQ(read(h, simulated::kPort1Chip, 900).failedAt, "");
  EXPECT_EQ(read(h, simulated::kPort1Chip, 900).failedAt, "");
  // Setup and two readings have used resets 1-5, so this one stops at reset 6.
  const Reading third = read(h, simulated::kPort1Chip, 900);
  EXPECT_EQ(third.failedAt, "TMStrongAccess");
  EXPECT_EQ(third.failedAnswer, -12);
  // Gone for good: every call that needs the adapter answers -12, the session still ends.
  EXPECT_EQ(TMAccess(h, nullptr), -12);
  EXPECT_EQ(TMTouchByte(h, 0xFF), -12);
  EXPECT_EQ(TMOneWireLevel(h, 0, 1, 0), -12);
  EXPECT_EQ(TMSetup(h), -12);
  EXPECT_EQ(TMEndSession(h), 1);
  // A new session finds no adapter.
  const std::int32_t again = TMExtendedStartSession(8, 0, nullptr);
  // The start still hands out a session; only TMSetup reports the missing adapter. The loss
  // belongs to the network, not to the session that met it.
  ASSERT_GT(again, 0);
  EXPECT_EQ(TMSetup(again), 0);
  // Until the library is reset.
  resetLibraryForTests();
  EXPECT_EQ(TMSetup(TMExtendedStartSession(8, 0, nullptr)), 1);
}

TEST_F(TmexReadingSequence, Network9CannotStart) {
  const std::int32_t h = TMExtendedStartSession(9, 0, nullptr);
  ASSERT_GT(h, 0);
  // Setup answers 2 here, as it does for a shorted bus in the registry tests, and the access that
  // follows answers 0.
  EXPECT_EQ(TMSetup(h), 2);
  const Reading r = read(h, simulated::kPort1Chip, 900);
  EXPECT_EQ(r.failedAt, "TMStrongAccess");
  EXPECT_EQ(r.failedAnswer, 0);
}

}  // namespace
}  // namespace qtm614::tmex
