// The program's reading cycle through port type 20, against the model of the kernel's w1 netlink
// interface whose master N runs on simulated network N: the normal case, the failure networks,
// and other users of the bus acting between two of our messages().

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/adapters/w1netlink/bus_commands.h"
#include "platform/tmex/devices/temperature_profile.h"
#include "platform/tmex/testing/w1_kernel_model.h"
#include "reading_support.h"

namespace reading_tests {
namespace {

namespace tmex = qtm614::tmex;
namespace w1 = qtm614::w1netlink;

using Commands = std::vector<w1::Command>;

w1::Command reset() { return {w1::CommandCode::Reset, {}}; }
w1::Command touch(std::vector<std::uint8_t> bytes) { return {w1::CommandCode::Touch, bytes}; }

// A DS18B20's temperature now, in centi-kelvin as the program converts it.
std::int32_t centiKelvinNow(const tmex::devices::TemperatureProfile& profile) {
  return wRawTtureToCentiK(0, 0, 0x28) + profile.sixteenthsAt(qtm614::steadyMicros()) * 625 / 100;
}

constexpr std::int64_t kMinute = 60'000'000;
// The chip of network 1, and the second DS18B20 of network 2 (23 degrees C; the others there
// are near 19.5 and 25).
const tmex::devices::TemperatureProfile kNetwork1Chip{21 * 16, 12, 20 * kMinute, 0};
const tmex::devices::TemperatureProfile kNetwork2ChipB{23 * 16, 8, 30 * kMinute, 7 * kMinute};
constexpr char kNetwork2ChipBId[] = "A10000A4C1D70228";

std::int32_t network1CentiKelvinNow() { return centiKelvinNow(kNetwork1Chip); }

class W1NetlinkReading : public ReadingFixture {
 protected:
  void openMaster(std::uint32_t master, const std::string& chipId = kSimulatedNetwork1Chip) {
    kernel.addMaster(master, *tmex::simulated::simulatedNetwork(static_cast<std::int16_t>(master)));
    Settings s;
    s.adapterType = "20";
    s.port = std::to_string(master);
    s.chipId = chipId;
    open(s);
    firstMessage_ = kernel.masterCommands().size();
  }
  // One reading as the take-one button takes it; the commands of its messages().
  std::vector<Commands> readOnce() {
    const std::size_t before = kernel.masterCommands().size();
    w().buTakeTtureClick();
    const std::vector<Commands> all = kernel.masterCommands();
    return std::vector<Commands>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }
  // Index of our message n (0 for the first) of the first reading, as the kernel counts them.
  std::size_t messageOfFirstReading(std::size_t n) const { return firstMessage_ + n; }

  w1::W1KernelModel kernel;

 private:
  std::size_t firstMessage_ = 0;
};

TEST_F(W1NetlinkReading, ReadingCycleOnNetworkOne) {
  ASSERT_NO_FATAL_FAILURE(openMaster(1));
  ASSERT_TRUE(w().boStartParamsOkay);
  ASSERT_GT(w().liSessHdl, 0);

  const std::vector<Commands> sent = readOnce();

  const std::int32_t reading = w().liTmp;
  EXPECT_NEAR(reading, network1CentiKelvinNow(), 7);
  const auto lines = readingLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], ttureReadingLine(reading));
  EXPECT_EQ(lines[0], lineForRawValues(lines[1]));
  EXPECT_TRUE(messages().empty());
  const tmex::RomId chip = tmex::simulated::kPort1Chip;
  const std::vector<Commands> expected = {
      {reset(), touch(w1::forcedSearchBytes(chip))},
      {reset(), touch(w1::forcedSearchBytes(chip)), touch({0x44})},
      {reset(), touch(w1::forcedSearchBytes(chip))},
      {reset(), touch(w1::forcedSearchBytes(chip)), touch({0xBE}),
       touch(std::vector<std::uint8_t>(9, 0xFF))},
  };
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(kernel.droppedRequests(), 0u);
}

TEST_F(W1NetlinkReading, EmptyNetworkThreeReportsTheChipNotPresent) {
  ASSERT_NO_FATAL_FAILURE(openMaster(3));
  EXPECT_EQ(readOnce().size(), 1u);
  EXPECT_EQ(w().liTmp, kNoReading);
  EXPECT_NE(verbose().at(0).find("TMStrongAccess call returned zero"), std::string::npos);
  EXPECT_NE(concise().at(0).find("chip not present."), std::string::npos);
}

TEST_F(W1NetlinkReading, ShortingChipOfNetworkFourStopsAtConvertT) {
  ASSERT_NO_FATAL_FAILURE(openMaster(4));
  EXPECT_EQ(readOnce().size(), 2u);
  EXPECT_EQ(w().liTmp, kNoReading);
  EXPECT_EQ(verbose().at(0),
            "TMTouchByte call returned report that the MicroLan was shorted at time of $44 "
            "command.");
}

TEST_F(W1NetlinkReading, EveryThirdReadOfNetworkFiveFailsItsChecksum) {
  ASSERT_NO_FATAL_FAILURE(openMaster(5));
  for (int reading = 1; reading <= 6; ++reading) {
    SCOPED_TRACE("reading " + std::to_string(reading));
    readOnce();
    if (reading % 3 == 0) {
      EXPECT_EQ(w().liTmp, kNoReading);
      EXPECT_NE(verbose().at(0).find("16825a"), std::string::npos);
    } else {
      EXPECT_NEAR(w().liTmp, network1CentiKelvinNow(), 7);
    }
  }
}

TEST_F(W1NetlinkReading, ParasiteChipOfNetworkSixReadsEightyFiveDegrees) {
  // No strong pull-up over netlink: the chip browns out and keeps its power-on value, which
  // passes the CRC and shows as a good reading.
  ASSERT_NO_FATAL_FAILURE(openMaster(6, "8000000B77F5A328"));
  EXPECT_EQ(readOnce().size(), 4u);
  EXPECT_EQ(w().liTmp, 27315 + 8500);
  EXPECT_EQ(readingLines().at(0), ttureReadingLine(27315 + 8500));
}

TEST_F(W1NetlinkReading, FlakyContactOfNetworkSevenFailsNowAndThenButNeverWrongly) {
  ASSERT_NO_FATAL_FAILURE(openMaster(7));
  int failed = 0;
  for (int reading = 1; reading <= 10; ++reading) {
    SCOPED_TRACE("reading " + std::to_string(reading));
    const std::size_t lines = verbose().size();
    readOnce();
    if (w().liTmp == kNoReading) {
      ++failed;
      EXPECT_EQ(verbose().size(), lines + 1) << "reported";
    } else {
      EXPECT_NEAR(w().liTmp, network1CentiKelvinNow(), 7);
    }
  }
  EXPECT_GT(failed, 0);
  EXPECT_LT(failed, 10);
}

TEST_F(W1NetlinkReading, VanishingAdapterOfNetworkEightEndsInMinus12) {
  ASSERT_NO_FATAL_FAILURE(openMaster(8));
  readOnce();
  EXPECT_NE(w().liTmp, kNoReading);
  for (int reading = 2; reading <= 4; ++reading) readOnce();
  EXPECT_EQ(w().liTmp, kNoReading);
  EXPECT_EQ(verbose().at(0), "TMStrongAccess call returned error code -12");
}

TEST_F(W1NetlinkReading, ShortedNetworkNineFailsTheSetUp) {
  kernel.addMaster(9, *tmex::simulated::simulatedNetwork(9));
  Settings s;
  s.adapterType = "20";
  s.port = "9";
  open(s);
  EXPECT_FALSE(w().boStartParamsOkay);
  EXPECT_EQ(w().liSessHdl, 2);
}

TEST_F(W1NetlinkReading, WithoutTheKernelsW1SubsystemTheSessionDoesNotStart) {
  kernel.connectors = {"Name            ID\ncn_proc         1:1\n", 0};
  Settings s;
  s.adapterType = "20";
  ::testing::internal::CaptureStderr();
  open(s);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(w().boStartParamsOkay);
  EXPECT_EQ(w().liSessHdl, 0);
  EXPECT_NE(err.find("/proc/net/connector has no \"w1 3:1\" line"), std::string::npos) << err;
  // The library's reason first, then the program's own box.
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_NE(messages()[0].find("/proc/net/connector has no \"w1 3:1\" line"), std::string::npos)
      << messages()[0];
  EXPECT_EQ(messages()[1].rfind("Encountered Error code: 0\r Attempt to set up session failed.", 0),
            0u)
      << messages()[1];
  EXPECT_NE(messages()[1].find("Call of TMExtendedStartSession failed"), std::string::npos);
}

// Another user of the bus acts right before one of our messages(): a bare reset, the kernel's
// thermometer driver converting on every chip or reading another chip (which it leaves selected),
// or its periodic search. Every message that talks to the chip carries its own addressing, so
// each reading is the chip's own temperature: on network 2 a message without it would reach no
// chip (a reported failure) or the chip another party selected, whose scratchpad's CRC fits (a
// wrong temperature).
struct Interleaving {
  const char* party;
  std::size_t beforeMessage;  // 1-3: between two of the reading's four messages()
  std::uint32_t network;
};

void PrintTo(const Interleaving& i, std::ostream* out) {
  *out << i.party << " before message " << i.beforeMessage << " on network " << i.network;
}

class W1NetlinkInterleaving : public W1NetlinkReading,
                              public ::testing::WithParamInterface<Interleaving> {};

TEST_P(W1NetlinkInterleaving, EndsWithTheChipsOwnTemperature) {
  const Interleaving p = GetParam();
  const tmex::RomId otherChip =
      p.network == 1 ? tmex::simulated::kPort1Chip : tmex::simulated::kNetwork2ChipA;
  ASSERT_NO_FATAL_FAILURE(
      openMaster(p.network, p.network == 1 ? kSimulatedNetwork1Chip : kNetwork2ChipBId));
  const std::string party = p.party;
  const std::size_t at = messageOfFirstReading(p.beforeMessage);
  kernel.beforeMasterCommand = [&](std::size_t index) {
    if (index != at) return;
    if (party == "reset") kernel.otherPartyReset(p.network);
    if (party == "convert") kernel.otherPartyConvert(p.network);
    if (party == "driver") kernel.otherPartyReadsChip(p.network, otherChip);
    if (party == "search") kernel.kernelSearch(p.network);
  };
  readOnce();
  ASSERT_NE(w().liTmp, kNoReading) << "a reading";
  EXPECT_NEAR(w().liTmp, centiKelvinNow(p.network == 1 ? kNetwork1Chip : kNetwork2ChipB), 7)
      << "the chip's own temperature";
  EXPECT_EQ(readingLines().at(0), ttureReadingLine(w().liTmp));
}

std::vector<Interleaving> everyInterleaving() {
  std::vector<Interleaving> all;
  for (const std::uint32_t network : {1u, 2u}) {
    for (const char* party : {"reset", "convert", "driver", "search"}) {
      for (std::size_t m = 1; m <= 3; ++m) all.push_back({party, m, network});
    }
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(BetweenOurMessages, W1NetlinkInterleaving,
                         ::testing::ValuesIn(everyInterleaving()),
                         [](const ::testing::TestParamInfo<Interleaving>& info) {
                           return "Network" + std::to_string(info.param.network) +
                                  info.param.party + "BeforeMessage" +
                                  std::to_string(info.param.beforeMessage);
                         });

TEST_F(W1NetlinkReading, TheKernelsThermometerDriverConvertingDuringTheWait) {
  // It converts 300 ms into the wait and holds the bus for its conversion: the second
  // addressing waits behind it, within the deadline, and reads a temperature just taken.
  ASSERT_NO_FATAL_FAILURE(openMaster(1));
  clock->afterMs(300, [this] { kernel.otherPartyConvert(1); });
  readOnce();
  EXPECT_NEAR(w().liTmp, network1CentiKelvinNow(), 7);
  EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace reading_tests
