// The logger in this process on the virtual clock: every status word where it belongs on the
// simulated networks, never a temperature that is not the chip's own, the schedule without
// drift, overruns, a new session after an adapter failure, the stop.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock/virtual_clock.h"
#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/devices/ds18b20.h"
#include "platform/tmex/testing/library_reset.h"
#include "tests/support/file_contents.h"
#include "tests/support/round_ports.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/qtm614-log/csv_test_support.h"
#include "tools/qtm614-log/log_main.h"

namespace qtm614::logger {
namespace {

using testing::csvLines;
namespace devices = tmex::devices;

// 2026-12-25T06:00:00.000Z
constexpr std::int64_t kUtcBase = 1'798'178'400'000;

struct LogRun {
  int status = -1;
  std::vector<std::string> lines;  // the CSV file's
  std::string err;
  std::vector<std::string> writes;
};

class LoggerRounds : public ::testing::Test {
 protected:
  void SetUp() override { tmex::resetLibraryForTests(); }
  void TearDown() override { tmex::resetLibraryForTests(); }

  // The logger with args and --csv FILE for `rounds` rounds, time stamps from the virtual clock.
  LogRun run(std::vector<std::string> args, std::uint64_t rounds, std::function<bool()> stop = {}) {
    args.push_back("--csv");
    args.push_back(folder_.file("readings.csv"));
    testing::CountingFileLayer layer;
    LogMainHooks hooks;
    hooks.csvLayer = &layer;
    const std::int64_t start = clock_->steadyMicros();
    hooks.utcMillis = [this, start] { return kUtcBase + (clock_->steadyMicros() - start) / 1000; };
    hooks.stopRequested = stop ? stop : [] { return false; };
    hooks.maxRounds = rounds;
    std::ostringstream out;
    std::ostringstream err;
    LogRun r;
    r.status = logMain(args, Extension{}, out, err, hooks);
    r.lines = csvLines(::qtm614::testing::readFile(folder_.file("readings.csv")));
    r.err = err.str();
    r.writes = layer.writes;
    std::remove(folder_.file("readings.csv").c_str());
    return r;
  }

  // Each line's status per round, "rom:status", rounds apart by time stamp.
  static std::vector<std::string> statusesByRound(const LogRun& r) {
    std::vector<std::string> rounds;
    std::string stamp;
    for (std::size_t i = 1; i < r.lines.size(); ++i) {
      const std::string& line = r.lines[i];
      const std::string t = line.substr(0, line.find(','));
      const std::string status = line.substr(line.rfind(',') + 1);
      if (t != stamp) rounds.emplace_back();
      stamp = t;
      rounds.back() += (rounds.back().empty() ? "" : " ") + status;
    }
    return rounds;
  }

  ScopedVirtualClock clock_;
  ::qtm614::testing::TempFolder folder_{"qtm614-log-"};
};

// A line as the columns say: time stamp, ROM, family, celsius only with ok.
void expectWellFormed(const std::vector<std::string>& lines) {
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "timestamp,rom,family,celsius,status");
  const std::regex ok(
      R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z,[0-9A-F]{16},[0-9A-F]{2},-?\d+\.\d+,ok)");
  const std::regex other(
      R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z,[0-9A-F]{16},[0-9A-F]{2},,(crc|absent|short|power-on|adapter))");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_TRUE(std::regex_match(lines[i], ok) || std::regex_match(lines[i], other)) << lines[i];
  }
}

TEST_F(LoggerRounds, EveryStatusWordOnTheSimulatedNetworks) {
  struct Case {
    const char* network;
    std::vector<std::string> extra;
    std::uint64_t rounds;
    std::vector<std::string> expected;
  };
  const std::string port1 = "B1.01.7A.3C.12.64.61.28";  // the chip ID box's spelling, dots
  const Case cases[] = {
      {"2", {}, 2, {"ok ok ok", "ok ok ok"}},
      {"2", {"--chip", "0F0000A4C19E3128", "--chip", port1}, 1, {"ok absent"}},
      {"5", {}, 4, {"ok", "ok", "ok", "ok"}},  // the third read fails its CRC, the retry fits
      {"6", {}, 2, {"ok", "ok"}},              // parasite power: the pull-up armed in time
      // Away at every fifth reset: set-up, search (two passes' resets), two a round.
      {"7", {}, 5, {"ok", "absent", "ok", "ok", "absent"}},
      // The adapter falls silent; every later session's set-up finds none.
      {"8", {}, 4, {"ok", "adapter", "adapter", "adapter"}},
      {"9", {"--chip", port1}, 2, {"short", "short"}},
      {"4", {}, 1, {"short"}},
  };
  for (const Case& c : cases) {
    tmex::resetLibraryForTests();
    std::vector<std::string> args = {"0", c.network, "--every", "2"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const LogRun r = run(args, c.rounds);
    EXPECT_EQ(r.status, kExitOk) << "network " << c.network << ": " << r.err;
    EXPECT_EQ(statusesByRound(r), c.expected) << "network " << c.network << ": " << r.err;
    expectWellFormed(r.lines);
  }
}

TEST_F(LoggerRounds, PowerOnAndCrcAreNoTemperature) {
  // A chip whose conversion never runs beside one at a real 85 degrees.
  tmex::simulated::SimulatedNetwork net;
  devices::ThermometerSetup never;
  never.rom = tmex::romWithCrc(0x0000000000D00128);
  never.faults.conversionNeverRuns = true;
  devices::ThermometerSetup hot;
  hot.rom = tmex::romWithCrc(0x0000000000D00228);
  hot.profile = {85 * 16, 0, 1, 0};
  // And one whose every scratchpad read is corrupted: the retry fails too.
  devices::ThermometerSetup noisy;
  noisy.rom = tmex::romWithCrc(0x0000000000D00328);
  noisy.faults.corruptEveryNthScratchpadRead = 1;
  net.bus.attach(std::make_unique<devices::Ds18b20>(never));
  net.bus.attach(std::make_unique<devices::Ds18b20>(hot));
  net.bus.attach(std::make_unique<devices::Ds18b20>(noisy));
  const ::qtm614::testing::OwnNetworkPortType own(93, net);
  const LogRun r = run({"93", "1"}, 2);
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::string neverRom = tmex::romToHex(never.rom);
  const std::string hotRom = tmex::romToHex(hot.rom);
  std::map<std::string, std::vector<std::string>> seen;
  for (std::size_t i = 1; i < r.lines.size(); ++i) {
    const std::string& l = r.lines[i];
    seen[l.substr(25, 16)].push_back(l.substr(42));
  }
  EXPECT_EQ(seen[neverRom], (std::vector<std::string>{"28,,power-on", "28,,power-on"}));
  EXPECT_EQ(seen[hotRom], (std::vector<std::string>{"28,85.0,ok", "28,85.0,ok"}));
  EXPECT_EQ(seen[tmex::romToHex(noisy.rom)], (std::vector<std::string>{"28,,crc", "28,,crc"}));
}

TEST_F(LoggerRounds, ASearchAgainFindsAChipAddedMeanwhile) {
  struct Case {
    const char* rescan;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"4", {"ok", "ok", "ok ok", "ok ok"}},  // searched again before the round at 4 s
      {"0", {"ok", "ok", "ok", "ok"}},        // never searched again
  };
  for (const Case& c : cases) {
    tmex::simulated::SimulatedNetwork net;
    devices::ThermometerSetup first;
    first.rom = tmex::romWithCrc(0x0000000000F00128);
    net.bus.attach(std::make_unique<devices::Ds18b20>(first));
    devices::ThermometerSetup later;
    later.rom = tmex::romWithCrc(0x0000000000F00228);
    // Plugged in three seconds after the start.
    clock_->atSteadyMicros(clock_->steadyMicros() + 3'000'000,
                           [&] { net.bus.attach(std::make_unique<devices::Ds18b20>(later)); });
    const ::qtm614::testing::OwnNetworkPortType own(93, net);
    const LogRun r = run({"93", "1", "--every", "2", "--rescan", c.rescan}, 4);
    EXPECT_EQ(statusesByRound(r), c.expected) << "--rescan " << c.rescan << ": " << r.err;
    const bool logged =
        r.err.find("new chip " + tmex::romToHex(later.rom) + " (DS18B20)") != std::string::npos;
    EXPECT_EQ(logged, c.expected.back() == "ok ok") << r.err;
  }
}

TEST_F(LoggerRounds, TemperaturesAreTheChipsOwn) {
  // Network 10: ten chips, each on its own profile, sampled as the round's Convert T goes out.
  const LogRun r = run({"0", "10", "--every", "60"}, 3);
  ASSERT_EQ(r.status, kExitOk) << r.err;
  ASSERT_EQ(r.lines.size(), 1u + 30u);
  for (std::size_t i = 1; i < r.lines.size(); ++i) {
    const std::string& l = r.lines[i];
    const std::string rom = l.substr(25, 16);
    int k = -1;
    for (int j = 0; j < tmex::simulated::kNetwork10Chips; ++j) {
      if (tmex::romToHex(tmex::simulated::network10Chip(j)) == rom) k = j;
    }
    ASSERT_GE(k, 0) << l;
    const std::int64_t round = static_cast<std::int64_t>((i - 1) / 10);
    const devices::TemperatureProfile p = {18 * 16 + 8 * k, 8, 30 * 60'000'000LL, k * 60'000'000LL};
    const std::string celsius = l.substr(45, l.rfind(',') - 45);
    EXPECT_DOUBLE_EQ(std::stod(celsius), p.sixteenthsAt(round * 60'000'000) / 16.0) << l;
  }
}

TEST_F(LoggerRounds, RoundsKeepTheirScheduleAndAnOverrunStartsTheNextAtOnce) {
  // Every 2 s with a 750 ms conversion: time stamps exactly 2 s apart, however long a round is.
  const LogRun even = run({"0", "2", "--every", "2"}, 4);
  ASSERT_EQ(even.status, kExitOk);
  std::vector<std::string> stamps;
  for (std::size_t i = 1; i < even.lines.size(); i += 3)
    stamps.push_back(even.lines[i].substr(0, 24));
  EXPECT_EQ(stamps,
            (std::vector<std::string>{"2026-12-25T06:00:00.000Z", "2026-12-25T06:00:02.000Z",
                                      "2026-12-25T06:00:04.000Z", "2026-12-25T06:00:06.000Z"}));
  // A 1.5 s conversion in rounds of 1 s: each overruns, the next starts as it ends.
  const LogRun late = run({"0", "1", "--every", "1", "--conversion", "1500"}, 3);
  ASSERT_EQ(late.status, kExitOk);
  ASSERT_EQ(late.lines.size(), 4u);
  EXPECT_EQ(late.lines[2].substr(0, 24), "2026-12-25T06:00:01.500Z");
  EXPECT_EQ(late.lines[3].substr(0, 24), "2026-12-25T06:00:03.000Z");
  EXPECT_NE(late.err.find("a round took 1500 ms, longer than --every 1 s: the next starts at once"),
            std::string::npos)
      << late.err;
}

TEST_F(LoggerRounds, EachLineIsOneWriteCall) {
  const LogRun r = run({"0", "2"}, 3);
  ASSERT_EQ(r.writes.size(), 1u + 9u);
  EXPECT_EQ(r.writes[0], "timestamp,rom,family,celsius,status\r\n");
  for (const std::string& w : r.writes) {
    EXPECT_EQ(w.find("\r\n"), w.size() - 2) << w;
  }
  // A file with lines in it gets no second header.
  const std::string path = folder_.file("readings.csv");
  ASSERT_TRUE(::qtm614::testing::writeFile(path, "timestamp,rom,family,celsius,status\r\n"));
  testing::CountingFileLayer layer;
  LogMainHooks hooks;
  hooks.csvLayer = &layer;
  hooks.utcMillis = [] { return kUtcBase; };
  hooks.stopRequested = [] { return false; };
  hooks.maxRounds = 1;
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(logMain({"0", "1", "--csv", path}, Extension{}, out, err, hooks), kExitOk);
  EXPECT_EQ(layer.writes.size(), 1u);
  EXPECT_EQ(csvLines(::qtm614::testing::readFile(path)).size(), 2u);
}

TEST_F(LoggerRounds, AStopEndsTheRoundAtAChipBoundary) {
  int asked = 0;
  // Once the conversion wait is over, asked before each chip: stops before the second.
  const LogRun r = run({"0", "2"}, 0, [&] { return clock_->sleptMs() >= 750 && ++asked > 1; });
  EXPECT_EQ(r.status, kExitOk);
  EXPECT_EQ(r.lines.size(), 1u + 1u);
  EXPECT_NE(r.err.find("qtm614-log: stopped"), std::string::npos);
}

TEST_F(LoggerRounds, ClearErrorsForBadArgumentsAndPorts) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;
  };
  const Case cases[] = {
      {{"0"}, kExitUsage, "qtm614-log: expected TYPE and PORT\n"},
      {{"0", "1"},
       kExitUsage,
       "qtm614-log: nothing to log to: give --csv FILE (or --csv - for standard output)\n"},
      {{"0", "1", "--csv", "-", "--every", "0"},
       kExitUsage,
       "qtm614-log: --every takes a whole number from 1 to 86400, not \"0\"\n"},
      {{"0", "1", "--csv", "-", "--rescan", "x"},
       kExitUsage,
       "qtm614-log: --rescan takes a whole number from 0 to 86400, not \"x\"\n"},
      {{"0", "1", "--csv", "-", "--conversion"},
       kExitUsage,
       "qtm614-log: --conversion needs a value\n"},
      {{"0", "1", "--csv", "-", "--chip", "B1017A3C1264612"},
       kExitUsage,
       "qtm614-log: --chip takes a chip ID of 16 hexadecimal digits (dots allowed), not "
       "\"B1017A3C1264612\"\n"},
      {{"0", "1", "--csv", "-", "--chip", "B2017A3C12646128"},
       kExitUsage,
       "qtm614-log: chip ID B2017A3C12646128 is not a ROM ID: its CRC byte (the first two digits) "
       "does not fit\n"},
      {{"0", "1", "--csv", "-", "--frequency", "3"},
       kExitUsage,
       "qtm614-log: unknown option --frequency\n"},
      {{"0", "1", "--csv", "-", "--mqtt", "mqtt://localhost"},
       kExitUsage,
       "qtm614-log: --mqtt: this qtm614-log was built without MQTT support\n"},
      {{"0", "11", "--csv", "/dev/null"},
       kExitFailed,
       "qtm614-log: port 11 of type 0 is not available (type 0 takes the network, 1 to 10)\n"},
      {{"3", "1", "--csv", "/dev/null"}, kExitFailed, "qtm614-log: no driver for port type 3\n"},
      {{"0", "1", "--csv", "/nonexistent/folder/r.csv"},
       kExitFailed,
       "qtm614-log: cannot open /nonexistent/folder/r.csv: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    std::ostringstream err;
    LogMainHooks hooks;
    hooks.stopRequested = [] { return true; };
    EXPECT_EQ(logMain(c.args, Extension{}, out, err, hooks), c.status) << c.err;
    // The line itself (on Windows the vendor's library may have said why it is missing first).
    EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
    if (c.status == kExitUsage) {
      EXPECT_NE(err.str().find("usage: qtm614-log"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace qtm614::logger
