// The reading cycle on the simulated networks made for each of its outcomes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reading_support.h"

namespace reading_tests {
namespace {

using qtm614::tmex::ScriptedPort;

// Opens a session on one simulated network per test, then takes single readings through the
// take-one button and compares the driver calls with the full cycle or its first few entries. A
// reading that fails early is thus pinned to the call it stopped at, and the memos and liTmp show
// what was reported.
class NetworkReading : public ReadingFixture {
 protected:
  void SetUp() override {
    ReadingFixture::SetUp();
    // The chip-not-present message starts with this local time, so its exact text depends on it.
    clock->setLocalTime({2016, 9, 5, 9, 3, 7, 0});
  }
  // The assertion here only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop the test as well.
  void openPort(const std::string& portNum) {
    Settings s;
    s.port = portNum;
    open(s);
    ASSERT_TRUE(w().boStartParamsOkay);
    // Drops the calls that opened the session; only those of readings remain.
    port.clearCalls();
  }
  // One reading as the take-one button takes it; the calls it made.
  std::vector<EntryPoint> readOnce() {
    const std::size_t first = port.calls().size();
    w().buTakeTtureClick();
    return entriesFrom(port, first);
  }
  // n must not exceed the cycle's 17 calls: eight up to the read command, then nine scratchpad
  // bytes.
  std::vector<EntryPoint> prefix(std::size_t n) {
    const std::vector<EntryPoint> full = fullCycle();
    return std::vector<EntryPoint>(full.begin(), full.begin() + n);
  }

  ScriptedPort port;  // records every call
};

TEST_F(NetworkReading, NetworkOneGivesATemperatureNearTwentyOneDegrees) {
  ASSERT_NO_FATAL_FAILURE(openPort("1"));
  const auto verboseBefore = verbose();

  EXPECT_EQ(readOnce(), fullCycle());

  const std::int32_t reading = w().liTmp;
  // liTmp is in hundredths of a kelvin: 27315 is 0 °C, so the bounds are 20.00 and 22.00 °C.
  EXPECT_GT(reading, 27315 + 2000);
  EXPECT_LT(reading, 27315 + 2200);
  const auto lines = readingLines();
  ASSERT_EQ(lines.size(), 2u);
  // The newest line is at index 0: the raw values are written first and end up below the
  // temperature computed from them.
  EXPECT_EQ(lines[0], lineForRawValues(lines[1]));
  EXPECT_EQ(lines[0], ttureReadingLine(reading));
  EXPECT_EQ(verbose(), verboseBefore);
  EXPECT_EQ(text(w().laCycles), "Cycles done:1");
}

TEST_F(NetworkReading, EmptyNetworkThreeReportsTheChipNotPresent) {
  ASSERT_NO_FATAL_FAILURE(openPort("3"));
  const std::int32_t eventsBefore = w().liEvents;

  // Ends after Rom and StrongAccess; no conversion is started.
  EXPECT_EQ(readOnce(), prefix(2));

  EXPECT_EQ(w().liTmp, kNoReading);
  EXPECT_EQ(concise().at(0), std::to_string(eventsBefore + 1) +
                                 ": 16i05j03  at loc16823a TMStrongAccess error code says chip "
                                 "not present.");
  EXPECT_EQ(verbose().at(0),
            "5 Sept 2016, 09:03:07TMStrongAccess call returned zero, indicating that the "
            "specified chip not on the MicroLan.");
  EXPECT_TRUE(readingLines().empty());
}

TEST_F(NetworkReading, ShortingChipOfNetworkFourStopsAtConvertT) {
  ASSERT_NO_FATAL_FAILURE(openPort("4"));

  EXPECT_EQ(readOnce(), prefix(3));

  EXPECT_EQ(w().liTmp, kNoReading);
  EXPECT_EQ(verbose().at(0),
            "TMTouchByte call returned report that the MicroLan was shorted at time of $44 "
            "command.");
  // Counted from the clock's start, so opening the session did not sleep either.
  EXPECT_EQ(clock->sleepCount(), 0u) << "no pull-up, no wait";
  EXPECT_TRUE(readingLines().empty());
}

TEST_F(NetworkReading, EveryThirdReadOfNetworkFiveFailsItsChecksumAndSaysSo) {
  ASSERT_NO_FATAL_FAILURE(openPort("5"));
  const std::string crcLine =
      " At location 16825a, the Read Scratchpad bytes, when subjected to checksum algorithm, "
      "returned a value that failed to match the checksum sent by the 1-Wire chip.";
  // Two rounds of three: readings 3 and 6 fail, and those after 3 show that a failure does not
  // linger.
  for (int reading = 1; reading <= 6; ++reading) {
    SCOPED_TRACE("reading " + std::to_string(reading));
    const std::size_t verboseLines = verbose().size();
    const std::size_t lines = readingLines().size();
    // A bad checksum still takes the full cycle, as it shows only once all nine bytes are in.
    EXPECT_EQ(readOnce(), fullCycle());
    if (reading % 3 == 0) {
      EXPECT_EQ(w().liTmp, kNoReading);
      EXPECT_EQ(verbose().size(), verboseLines + 1);
      EXPECT_EQ(verbose().at(0), crcLine);
      EXPECT_EQ(readingLines().size(), lines) << "no raw values, no temperature";
    } else {
      EXPECT_NE(w().liTmp, kNoReading);
      EXPECT_EQ(verbose().size(), verboseLines);
      EXPECT_EQ(readingLines().size(), lines + 2);
    }
  }
}

TEST_F(NetworkReading, VanishingAdapterOfNetworkEightFailsAtTheSelectWithItsCode) {
  // The adapter stops answering at the network's sixth bus reset: the set-up made the first,
  // each good reading makes two (select and second addressing).
  ASSERT_NO_FATAL_FAILURE(openPort("8"));
  EXPECT_EQ(readOnce(), fullCycle());
  EXPECT_EQ(readOnce(), fullCycle());
  EXPECT_NE(w().liTmp, kNoReading);
  // One reset at set-up and two for each good reading make five, so reading 3's select meets the
  // sixth. Reading 4 shows that the failure persists and is reported again.
  for (int reading = 3; reading <= 4; ++reading) {
    SCOPED_TRACE("reading " + std::to_string(reading));
    const std::size_t verboseLines = verbose().size();
    EXPECT_EQ(readOnce(), prefix(2));
    EXPECT_EQ(w().liTmp, kNoReading);
    EXPECT_EQ(verbose().size(), verboseLines + 1);
    EXPECT_EQ(verbose().at(0), "TMStrongAccess call returned error code -12");
  }
  // Two lines for each good reading, raw values and temperature.
  EXPECT_EQ(readingLines().size(), 4u) << "only the two good readings";
}

}  // namespace
}  // namespace reading_tests
