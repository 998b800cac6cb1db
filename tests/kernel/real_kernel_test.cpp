// Port type 20 inside the test kernel: the kernel's own w1 core, netlink connector and
// thermometer driver, with our simulated bus master (tests/kernel/w1_master) behind them. Each
// suite runs in a boot of its own (kernel_boots.h), whose buses it knows.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/tmex_api.h"
#include "tests/kernel/guest_support.h"
#include "tests/support/rom_loading.h"

namespace qtm614::kernel_tests {
namespace {

using tmex::RomId;
using namespace std::chrono_literals;
namespace sim = tmex::simulated;

struct Chip {
  int master;
  RomId rom;
  std::int32_t sixteenths;
  const char* scanLine;
};

// The kernel's name of a slave: family, '-', the 48-bit serial, lower case.
std::string kernelName(RomId rom) {
  char name[32];
  std::snprintf(name, sizeof name, "%02x-%012llx", tmex::romFamily(rom),
                static_cast<unsigned long long>((rom >> 8) & 0xFFFFFFFFFFFFULL));
  return name;
}

std::int16_t accessAnswer(std::int32_t session, RomId rom) {
  testing::StateBuffer state{};
  testing::loadRom(session, rom, state.data());
  return TMAccess(session, state.data());
}

template <typename F>
std::chrono::milliseconds timed(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start);
}

std::string describe(const testing::ReadingRecord& r) {
  return r.ok() ? "read" : "failed at " + r.failedAt + " (" + std::to_string(r.failedAnswer) + ")";
}

// Boot TwoMasters: master 1 is simulated network 2, master 2 one DS18B20.
const Chip kTwoMasters[] = {
    {1, sim::kNetwork2ChipA, 312, "0F0000A4C19E3128  DS18B20  19.5000 C"},
    {1, sim::kNetwork2ChipB, 368, "A10000A4C1D70228  DS18B20  23.0000 C"},
    {1, sim::kNetwork2ChipC, 400, "EC000803B54E1710  DS18S20  25.0000 C"},
    {2, sim::kPort1Chip, 401, "B1017A3C12646128  DS18B20  25.0625 C"},
};

// The program's readings, three of each chip, through one session per master.
void readEveryChipThreeTimes() {
  for (const int master : {1, 2}) {
    const OpenedSession s = openSession(master);
    ASSERT_GT(s.handle, 0) << "master " << master;
    EXPECT_EQ(s.setup, tmex::kSetupReady) << "master " << master;
    for (int round = 0; round < 3; ++round) {
      for (const Chip& chip : kTwoMasters) {
        if (chip.master != master) continue;
        const testing::ReadingRecord r = readOnce(s.handle, chip.rom);
        EXPECT_TRUE(r.ok()) << chip.scanLine << ": " << describe(r);
        if (r.ok()) {
          EXPECT_EQ(scratchpadSixteenths(chip.rom, r.scratchpad), chip.sixteenths);
        }
      }
    }
    EXPECT_EQ(TMEndSession(s.handle), 1);
  }
}

TEST(TwoMasters, TheScannerListsTheKernelsMastersAndReadsTheirChips) {
  const ProgramRun list = runScan({"20"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out,
            "20 1  /sys/bus/w1/devices/w1_bus_master1\n"
            "20 2  /sys/bus/w1/devices/w1_bus_master2\n");
  for (const int master : {1, 2}) {
    const ProgramRun scan = runScan({"20", std::to_string(master)});
    EXPECT_EQ(scan.status, 0) << scan.err;
    std::vector<std::string> expected;
    for (const Chip& chip : kTwoMasters) {
      if (chip.master == master) expected.push_back(chip.scanLine);
    }
    std::vector<std::string> got = lines(scan.out);
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected) << "master " << master;
  }
}

TEST(TwoMasters, ThePortNumberIsTheKernelsMasterId) {
  // The chips our master k carries are those the kernel attached to w1_bus_masterk.
  for (const Chip& chip : kTwoMasters) {
    const std::string slaves = readText(masterDirectory(chip.master) + "/w1_master_slaves");
    EXPECT_NE(slaves.find(kernelName(chip.rom)), std::string::npos)
        << kernelName(chip.rom) << " not in " << masterDirectory(chip.master) << ": " << slaves;
  }
}

TEST(TwoMasters, ReadingCycleBesideTheKernelsThermometerDriver) {
  // The kernel's thermometer driver converts and reads the chips the whole time.
  std::atomic<bool> stop{false};
  std::atomic<int> driverReadings{0};
  std::vector<std::string> wrong;
  std::thread driver([&] {
    while (!stop) {
      for (const Chip& chip : kTwoMasters) {
        const std::string text =
            readText("/sys/bus/w1/devices/" + kernelName(chip.rom) + "/temperature");
        const std::string expected = std::to_string(chip.sixteenths * 1000 / 16) + "\n";
        if (text != expected) wrong.push_back(kernelName(chip.rom) + ": " + text);
        ++driverReadings;
      }
    }
  });
  readEveryChipThreeTimes();
  stop = true;
  driver.join();
  EXPECT_GT(driverReadings, 0);
  EXPECT_TRUE(wrong.empty()) << wrong.front();
}

TEST(TwoMasters, AsAnOrdinaryUser) {
  const ProgramRun scan = runScan({"20", "2"}, kNobody);
  EXPECT_EQ(scan.status, 0) << scan.err;
  EXPECT_EQ(scan.out, std::string(kTwoMasters[3].scanLine) + "\n");
  const int reading = inChildAs(kNobody, [] {
    const OpenedSession s = openSession(1);
    if (s.handle <= 0 || s.setup != tmex::kSetupReady) return 1;
    const testing::ReadingRecord r = readOnce(s.handle, sim::kNetwork2ChipB);
    if (!r.ok()) return 2;
    return scratchpadSixteenths(sim::kNetwork2ChipB, r.scratchpad) == 368 ? 0 : 3;
  });
  EXPECT_EQ(reading, 0) << "1: no session, 2: the reading failed, 3: a wrong temperature";
}

TEST(TwoMasters, AMissingMasterIsRefusedNamingTheMastersInOrder) {
  // The kernel lists its masters newest first.
  const ProgramRun scan = runScan({"20", "3"});
  EXPECT_EQ(scan.status, 1);
  EXPECT_EQ(lines(scan.err).at(0), "qtm614-scan: no w1 bus master 3: the kernel lists 1, 2");
  EXPECT_EQ(TMExtendedStartSession(3, kPortType, nullptr), 0);
}

TEST(TwoMasters, ReadingCycleWithTheKernelsSearchStopped) {
  for (const int master : {1, 2}) {
    ASSERT_TRUE(writeText(masterDirectory(master) + "/w1_master_search", "0\n"));
    EXPECT_EQ(readText(masterDirectory(master) + "/w1_master_search"), "0\n");
  }
  readEveryChipThreeTimes();
}

// Boot Faults: the masters 1 to 7 of kernel_boots.h.
TEST(Faults, AnEmptyBusAnswersNoChip) {
  for (const int master : {1, 2}) {  // 2: a DS2490, whose reset always reports presence
    const OpenedSession s = openSession(master);
    ASSERT_GT(s.handle, 0);
    EXPECT_EQ(s.setup, tmex::kSetupReady);
    EXPECT_EQ(accessAnswer(s.handle, sim::kPort1Chip), 0) << "master " << master;
    const testing::ReadingRecord r = readOnce(s.handle, sim::kPort1Chip);
    EXPECT_EQ(r.failedAt, "TMStrongAccess") << "master " << master;
    EXPECT_EQ(r.failedAnswer, 0);
    TMEndSession(s.handle);
    const ProgramRun scan = runScan({"20", std::to_string(master)});
    EXPECT_EQ(scan.out, "No chips found on port " + std::to_string(master) + " of type 20.\n");
  }
}

TEST(Faults, ADs2490WithAChipReadsIt) {
  const OpenedSession s = openSession(3);
  ASSERT_GT(s.handle, 0);
  EXPECT_EQ(accessAnswer(s.handle, sim::kPort1Chip), 1);
  const testing::ReadingRecord r = readOnce(s.handle, sim::kPort1Chip);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(scratchpadSixteenths(sim::kPort1Chip, r.scratchpad), 401);
  TMEndSession(s.handle);
}

TEST(Faults, AShortedBus) {
  const OpenedSession s = openSession(4);
  ASSERT_GT(s.handle, 0);
  EXPECT_EQ(s.setup, tmex::kSetupShorted);
  const testing::ReadingRecord r = readOnce(s.handle, sim::kNetwork2ChipA);
  EXPECT_FALSE(r.ok());
  TMEndSession(s.handle);
  const ProgramRun scan = runScan({"20", "4"});
  EXPECT_EQ(scan.status, 1);
  EXPECT_EQ(scan.err, "qtm614-scan: port 4 of type 20: the 1-Wire bus is shorted\n");
}

TEST(Faults, ABadCrcFailsTheReadingAndNeverGivesAWrongTemperature) {
  const OpenedSession s = openSession(5);
  ASSERT_GT(s.handle, 0);
  int failures = 0;
  for (int i = 0; i < 6; ++i) {
    const testing::ReadingRecord r = readOnce(s.handle, sim::kNetwork2ChipA);
    if (r.ok()) {
      EXPECT_EQ(scratchpadSixteenths(sim::kNetwork2ChipA, r.scratchpad), 312);
    } else {
      EXPECT_EQ(r.failedAt, "CRC");
      ++failures;
    }
  }
  // Every third scratchpad read is bad; the kernel's thermometer driver may have taken some.
  EXPECT_GE(failures, 1);
  EXPECT_LE(failures, 2);
  TMEndSession(s.handle);
}

TEST(Faults, AChipThatLeavesDuringAReading) {
  const OpenedSession s = openSession(6);
  ASSERT_GT(s.handle, 0);
  bool left = false;
  for (int i = 0; i < 4; ++i) {
    const testing::ReadingRecord r = readOnce(s.handle, sim::kNetwork2ChipB);
    if (r.ok()) {
      EXPECT_FALSE(left) << "reading " << i << " after the chip left";
      EXPECT_EQ(scratchpadSixteenths(sim::kNetwork2ChipB, r.scratchpad), 368);
    }
    left = left || !r.ok();
  }
  EXPECT_TRUE(left);
  EXPECT_EQ(accessAnswer(s.handle, sim::kNetwork2ChipB), 0) << "nobody on the bus any more";
  TMEndSession(s.handle);
}

TEST(Faults, AResetThatStallsMeetsTheDeadline) {
  OpenedSession s;
  const auto start = timed([&] { s = openSession(7); });
  ASSERT_GT(s.handle, 0);
  EXPECT_EQ(s.setup, tmex::kAdapterFailure);
  EXPECT_GE(start, 1900ms);  // the master list came at once; TMSetup waited for its deadline
  EXPECT_LT(start, 3000ms);
  std::int16_t access = 0;
  const auto took = timed([&] { access = accessAnswer(s.handle, sim::kPort1Chip); });
  EXPECT_EQ(access, tmex::kAdapterFailure);
  EXPECT_GE(took, 1900ms);
  EXPECT_LT(took, 2600ms);
  TMEndSession(s.handle);
}

TEST(Faults, AnIdWithABadCrcIsReportedButNeitherAttachedNorListed) {
  const RomId bad = sim::kNetwork2ChipA ^ 0xFF00000000000000ULL;
  const std::string slaves = readText(masterDirectory(8) + "/w1_master_slaves");
  EXPECT_NE(slaves.find(kernelName(sim::kNetwork2ChipC)), std::string::npos) << slaves;
  EXPECT_EQ(slaves.find(kernelName(bad)), std::string::npos) << "attached: " << slaves;
  const ProgramRun scan = runScan({"20", "8"});
  EXPECT_EQ(scan.status, 0) << scan.err;
  EXPECT_EQ(scan.out, std::string(kTwoMasters[2].scanLine) + "\n");
}

// Boot MasterRemoved: master 1 with one DS18B20 at 25.0625, master 2 with one at 19.5.
const std::string kRemove = "/sys/module/qtm614_w1_sim/parameters/remove";

TEST(MasterRemoved, BetweenTwoCallsOfASession) {
  const OpenedSession s = openSession(1);
  ASSERT_GT(s.handle, 0);
  ASSERT_EQ(accessAnswer(s.handle, sim::kPort1Chip), 1);
  ASSERT_TRUE(writeText(kRemove, "1\n"));
  std::int16_t answer = 0;
  EXPECT_LT(timed([&] { answer = TMTouchByte(s.handle, 0xBE); }), 1000ms);
  EXPECT_EQ(answer, tmex::kAdapterFailure);
  EXPECT_EQ(accessAnswer(s.handle, sim::kPort1Chip), tmex::kAdapterFailure);
  EXPECT_EQ(TMSetup(s.handle), tmex::kSetupNoAdapter);
  EXPECT_EQ(TMEndSession(s.handle), 1);
  EXPECT_EQ(runScan({"20"}).out, "20 2  /sys/bus/w1/devices/w1_bus_master2\n");
}

TEST(MasterRemoved, DuringReadings) {
  const OpenedSession s = openSession(2);
  ASSERT_GT(s.handle, 0);
  // The master goes once a first reading has come back, somewhere in the readings after it.
  std::atomic<int> readings = 0;
  std::thread remover([&readings] {
    const auto giveUp = std::chrono::steady_clock::now() + 5s;
    while (readings == 0 && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(1ms);
    }
    std::this_thread::sleep_for(30ms);
    writeText(kRemove, "2\n");
  });
  testing::ReadingRecord last;
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < end) {
    last = readOnce(s.handle, sim::kNetwork2ChipA);
    if (!last.ok()) break;
    ++readings;
    EXPECT_EQ(scratchpadSixteenths(sim::kNetwork2ChipA, last.scratchpad), 312);
  }
  remover.join();
  EXPECT_GT(readings, 0);
  ASSERT_FALSE(last.ok()) << "still reading 10 s after the master was removed";
  EXPECT_EQ(last.failedAnswer, tmex::kAdapterFailure) << describe(last);
  TMEndSession(s.handle);
  EXPECT_EQ(runScan({"20"}).out, "No ports of type 20 found.\n");
}

// Boot Logger: qtm614-log as it runs, a round every second, ended with SIGTERM after two rounds.
constexpr int kRounds = 2;
const RomId kParasite = sim::kParasiteChip;
const RomId kAlwaysBadCrc = sim::network10Chip(0);

// A chip's CSV line without its time stamp: rom,family,celsius,status.
std::string row(RomId rom, const std::string& celsiusAndStatus) {
  char family[4];
  std::snprintf(family, sizeof family, "%02X", tmex::romFamily(rom));
  return tmex::romToHex(rom) + "," + family + "," + celsiusAndStatus;
}

ProgramRun logTwoRounds(int master, const std::vector<std::string>& chipOptions, std::size_t chips,
                        std::optional<uid_t> uid = std::nullopt) {
  std::vector<std::string> args = {
      "20", std::to_string(master), "--every", "1", "--conversion", "10", "--csv", "-"};
  args.insert(args.end(), chipOptions.begin(), chipOptions.end());
  const ProgramRun run = runLoggerUntil(args, 1 + chips * kRounds, uid);
  std::printf("qtm614-log on master %d:\n%s%s", master, run.out.c_str(), run.err.c_str());
  return run;
}

// The logger ended cleanly on SIGTERM and wrote two rounds of `chips` lines after its header,
// each round under one time stamp of its own: each round's lines without the time stamp, sorted.
std::vector<std::vector<std::string>> twoRounds(const ProgramRun& run, std::size_t chips) {
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> err = lines(run.err);
  EXPECT_TRUE(!err.empty() && err.back() == "qtm614-log: stopped") << run.err;
  const std::vector<std::string> out = lines(run.out);
  if (out.size() < 1 + chips * kRounds) {
    ADD_FAILURE() << "not two rounds: " << run.out;
    return {};
  }
  EXPECT_EQ(out[0], "timestamp,rom,family,celsius,status\r");
  std::vector<std::vector<std::string>> rounds;
  std::string previousStamp;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::string> got;
    std::string stamp;
    for (std::size_t k = 0; k < chips; ++k) {
      const std::string& line = out[1 + round * chips + k];
      const std::size_t comma = line.find(',');
      if (k == 0) stamp = line.substr(0, comma);
      EXPECT_EQ(line.substr(0, comma), stamp) << "round " << round;
      EXPECT_TRUE(comma != std::string::npos && line.back() == '\r') << "CR LF ends: " << line;
      got.push_back(line.substr(comma + 1, line.size() - comma - 2));
    }
    EXPECT_NE(stamp, previousStamp);
    previousStamp = stamp;
    std::sort(got.begin(), got.end());
    rounds.push_back(got);
  }
  return rounds;
}

// Both rounds hold the expected lines, in any order.
void expectTwoRounds(const ProgramRun& run, std::vector<std::string> expected) {
  std::sort(expected.begin(), expected.end());
  const std::vector<std::vector<std::string>> rounds = twoRounds(run, expected.size());
  for (std::size_t round = 0; round < rounds.size(); ++round) {
    EXPECT_EQ(rounds[round], expected) << "round " << round;
  }
}

TEST(Logger, EveryChipFoundBySearchAndTheParasitePoweredOneNeverConverted) {
  const ProgramRun run = logTwoRounds(1, {}, 3);
  expectTwoRounds(run, {row(sim::kNetwork2ChipA, "19.5,ok"), row(kParasite, ",power-on"),
                        row(sim::kNetwork2ChipC, "25.0,ok")});
  EXPECT_NE(run.err.find("3 thermometer(s) to read every 1 s"), std::string::npos) << run.err;
  // The kernel's thermometer driver asks the chips with Read Power Supply.
  for (const auto& [rom, external] : {std::pair{kParasite, "0\n"}, {sim::kNetwork2ChipA, "1\n"}}) {
    EXPECT_EQ(readText("/sys/bus/w1/devices/" + kernelName(rom) + "/ext_power"), external)
        << kernelName(rom);
  }
}

TEST(Logger, BadCrcsGiveCrcOrTheTrueTemperatureAsAnOrdinaryUser) {
  // Every second scratchpad bad: the read again after a bad CRC is good, whoever else read the
  // chip in between. Every scratchpad bad: crc, never a temperature.
  expectTwoRounds(logTwoRounds(2, {}, 2, kNobody),
                  {row(sim::kPort1Chip, "25.0625,ok"), row(kAlwaysBadCrc, ",crc")});
}

TEST(Logger, GivenChipsThatAreAbsentOrOnAShortedBus) {
  expectTwoRounds(
      logTwoRounds(
          1, {"--chip", "A1.00.00.A4.C1.D7.02.28", "--chip", tmex::romToHex(sim::kNetwork2ChipA)},
          2),
      {row(sim::kNetwork2ChipB, ",absent"), row(sim::kNetwork2ChipA, "19.5,ok")});
  // On a line held low the entry points cannot tell a short from a missing chip (TMAccess
  // answers 0 to both): the log says the bus is shorted, and the chip gets no temperature.
  const ProgramRun shorted = logTwoRounds(3, {"--chip", tmex::romToHex(sim::kNetwork2ChipA)}, 1);
  EXPECT_NE(shorted.err.find("port 3 of type 20: the 1-Wire bus is shorted"), std::string::npos)
      << shorted.err;
  for (const std::vector<std::string>& round : twoRounds(shorted, 1)) {
    EXPECT_TRUE(round[0] == row(sim::kNetwork2ChipA, ",short") ||
                round[0] == row(sim::kNetwork2ChipA, ",absent"))
        << round[0];
  }
}

}  // namespace
}  // namespace qtm614::kernel_tests
