// A round of readings: every chip converted at once where the driver can, each scratchpad read
// as one block and checked; chip by chip through the entry points elsewhere. Every status where
// it belongs, and never a temperature that is not the chip's own.

#include "platform/tmex/temperature_round.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/devices/ds18b20.h"
#include "platform/tmex/devices/ds18s20.h"
#include "platform/tmex/devices/thermometer_chip.h"
#include "platform/tmex/testing/call_observer.h"
#include "tests/platform/tmex/library_fixture.h"
#include "tests/support/round_ports.h"

namespace qtm614::tmex {
namespace {

using simulated::SimulatedNetwork;

constexpr std::int16_t kOwnNetworkType = 91;
constexpr std::int16_t kEntryPointsOnlyType = 92;

const char* word(ChipStatus s) {
  switch (s) {
    case ChipStatus::Ok:
      return "ok";
    case ChipStatus::Crc:
      return "crc";
    case ChipStatus::Absent:
      return "absent";
    case ChipStatus::Short:
      return "short";
    case ChipStatus::PowerOn:
      return "power-on";
    case ChipStatus::Adapter:
      return "adapter";
  }
  return "?";
}

class TemperatureRound : public testing::LibraryTest {
 protected:
  // The statuses of `rounds` rounds over the network's chips (ROM IDs from its own search), each
  // round on a session of its own as the logger does after a failure; a temperature is checked
  // against the register of the chip it came from.
  std::vector<std::string> statuses(std::int16_t portType, std::int16_t network,
                                    SimulatedNetwork& chips, int rounds,
                                    const std::vector<RomId>& roms) {
    std::vector<std::string> seen;
    std::int32_t h = 0;
    for (int i = 0; i < rounds; ++i) {
      if (h <= 0) {
        h = TMExtendedStartSession(network, portType, nullptr);
        if (h <= 0) {
          seen.emplace_back("no session");
          continue;
        }
        TMSetup(h);
      }
      const RoundResult r = readTemperatures(h, roms);
      std::string line;
      for (const ChipReading& c : r.chips) {
        line += std::string(line.empty() ? "" : " ") + word(c.status);
        if (c.status == ChipStatus::Ok) expectChipsOwn(chips, c);
        if (c.status == ChipStatus::Adapter) {
          TMEndSession(h);
          h = 0;
        }
      }
      seen.push_back(line);
    }
    if (h > 0) TMEndSession(h);
    return seen;
  }

  static void expectChipsOwn(SimulatedNetwork& chips, const ChipReading& c) {
    auto* chip = dynamic_cast<devices::ThermometerChip*>(chips.bus.find(c.rom));
    ASSERT_NE(chip, nullptr) << romToHex(c.rom);
    const std::array<std::uint8_t, 8> reg = chip->scratchpad();
    std::array<std::uint8_t, 9> pad{};
    std::copy(reg.begin(), reg.end(), pad.begin());
    EXPECT_EQ(c.sixteenths, scratchpadSixteenths(romFamily(c.rom), pad)) << romToHex(c.rom);
    EXPECT_FALSE(isPowerOnScratchpad(romFamily(c.rom), pad)) << romToHex(c.rom);
  }
};

TEST_F(TemperatureRound, EveryStatusOfTheSimulatedNetworks) {
  using simulated::kPort1Chip;
  struct Case {
    std::int16_t network;
    std::vector<RomId> roms;
    int rounds;
    std::vector<std::string> expected;
  };
  const std::vector<RomId> network2 = {simulated::kNetwork2ChipA, simulated::kNetwork2ChipB,
                                       simulated::kNetwork2ChipC};
  const Case cases[] = {
      {1, {kPort1Chip}, 2, {"ok", "ok"}},
      {2, network2, 2, {"ok ok ok", "ok ok ok"}},
      // A chip not on the bus beside two that are.
      {2, {simulated::kNetwork2ChipA, kPort1Chip, simulated::kNetwork2ChipC}, 1, {"ok absent ok"}},
      {3, {kPort1Chip}, 1, {"absent"}},
      {4, {kPort1Chip}, 1, {"short"}},
      // Every third read is corrupted: the read again fits.
      {5, {kPort1Chip}, 6, {"ok", "ok", "ok", "ok", "ok", "ok"}},
      // Parasite power: the pull-up is armed before Convert T.
      {6, {simulated::kParasiteChip}, 2, {"ok", "ok"}},
      // Away at every fifth reset (TMSetup's is the first; a round takes two: convert, read).
      {7, {kPort1Chip}, 5, {"ok", "absent", "ok", "ok", "absent"}},
      // Silent from its sixth reset on; a new session's set-up finds no adapter.
      {8, {kPort1Chip}, 4, {"ok", "ok", "adapter", "adapter"}},
      {9, {kPort1Chip}, 1, {"short"}},
  };
  for (const Case& c : cases) {
    resetLibraryForTests();
    SimulatedNetwork& net = *simulated::simulatedNetwork(c.network);
    EXPECT_EQ(statuses(0, c.network, net, c.rounds, c.roms), c.expected) << "network " << c.network;
  }
}

TEST_F(TemperatureRound, ConvertsEveryChipAtOnceWithThePullUpArmed) {
  const std::int32_t h = open(10);
  std::vector<RomId> roms;
  for (int k = 0; k < simulated::kNetwork10Chips; ++k) roms.push_back(simulated::network10Chip(k));
  const std::uint64_t before = clock_->sleptMs();
  const std::int64_t start = clock_->steadyMicros();
  RoundOptions options;
  options.conversionMs = 750;
  const RoundResult r = readTemperatures(h, roms, options);
  EXPECT_EQ(clock_->sleptMs() - before, 750u);
  EXPECT_TRUE(r.simultaneous);
  EXPECT_TRUE(r.pullUpArmed);
  EXPECT_EQ(TMOneWireLevel(h, 1, 0, 0), 0) << "the pull-up ends with the wait";
  ASSERT_EQ(r.chips.size(), roms.size());
  for (std::size_t k = 0; k < roms.size(); ++k) {
    EXPECT_EQ(r.chips[k].rom, roms[k]);
    ASSERT_EQ(r.chips[k].status, ChipStatus::Ok) << k;
    // Sampled as the one Convert T went out: each chip's own profile at that moment.
    const devices::TemperatureProfile profile = {18 * 16 + 8 * static_cast<std::int32_t>(k), 8,
                                                 30 * 60'000'000LL,
                                                 static_cast<std::int64_t>(k) * 60'000'000LL};
    EXPECT_EQ(r.chips[k].sixteenths, profile.sixteenthsAt(start)) << k;
  }
}

TEST_F(TemperatureRound, TheVendorsWayConvertsChipByChipThroughTheEntryPoints) {
  const ::qtm614::testing::EntryPointsOnlyPortType vendorLike(kEntryPointsOnlyType);
  const std::vector<RomId> network2 = {simulated::kNetwork2ChipA, simulated::kNetwork2ChipB,
                                       simulated::kNetwork2ChipC};
  const std::uint64_t before = clock_->sleptMs();
  EXPECT_EQ(statuses(kEntryPointsOnlyType, 2, *simulated::simulatedNetwork(2), 1, network2),
            std::vector<std::string>{"ok ok ok"});
  EXPECT_EQ(clock_->sleptMs() - before, 3 * 750u) << "one conversion wait per chip";
  // Parasite power works there too: the pull-up armed through TMOneWireLevel.
  EXPECT_EQ(statuses(kEntryPointsOnlyType, 6, *simulated::simulatedNetwork(6), 2,
                     {simulated::kParasiteChip}),
            (std::vector<std::string>{"ok", "ok"}));
  EXPECT_EQ(statuses(kEntryPointsOnlyType, 4, *simulated::simulatedNetwork(4), 1,
                     {simulated::kPort1Chip}),
            std::vector<std::string>{"short"});
  EXPECT_EQ(statuses(kEntryPointsOnlyType, 5, *simulated::simulatedNetwork(5), 3,
                     {simulated::kPort1Chip}),
            (std::vector<std::string>{"ok", "ok", "ok"}));
}

TEST_F(TemperatureRound, PowerOnValueAndCrcThatFailsTwice) {
  // Chips of the test's own: one whose conversion never runs, one really at 85 degrees, one whose
  // every scratchpad read is corrupted, one DS18S20 below zero.
  SimulatedNetwork net;
  auto setup = [](RomId rom, std::int32_t sixteenths, devices::Faults faults = {}) {
    devices::ThermometerSetup s;
    s.rom = romWithCrc(rom);
    s.profile = {sixteenths, 0, 1, 0};
    s.faults = faults;
    return s;
  };
  devices::Faults never;
  never.conversionNeverRuns = true;
  devices::Faults corrupt;
  corrupt.corruptEveryNthScratchpadRead = 1;
  const auto a = setup(0x0000000000C00128, 21 * 16, never);
  const auto b = setup(0x0000000000C00228, 85 * 16);
  const auto c = setup(0x0000000000C00328, 20 * 16, corrupt);
  const auto d = setup(0x0000000000C00410, -10 * 16 - 8);
  net.bus.attach(std::make_unique<devices::Ds18b20>(a));
  net.bus.attach(std::make_unique<devices::Ds18b20>(b));
  net.bus.attach(std::make_unique<devices::Ds18b20>(c));
  net.bus.attach(std::make_unique<devices::Ds18s20>(d));
  const ::qtm614::testing::OwnNetworkPortType own(kOwnNetworkType, net);
  const std::int32_t h = TMExtendedStartSession(1, kOwnNetworkType, nullptr);
  ASSERT_EQ(TMSetup(h), 1);
  const std::vector<RomId> roms = {a.rom, b.rom, c.rom, d.rom};
  for (int round = 0; round < 2; ++round) {
    const RoundResult r = readTemperatures(h, roms);
    ASSERT_EQ(r.chips.size(), 4u);
    EXPECT_EQ(r.chips[0].status, ChipStatus::PowerOn);
    EXPECT_EQ(r.chips[1].status, ChipStatus::Ok);
    EXPECT_EQ(r.chips[1].sixteenths, 85 * 16);
    EXPECT_EQ(r.chips[2].status, ChipStatus::Crc);
    EXPECT_EQ(r.chips[3].status, ChipStatus::Ok);
    EXPECT_EQ(r.chips[3].sixteenths, -10 * 16 - 8);
  }
  TMEndSession(h);
}

TEST_F(TemperatureRound, DecodesAsTheProgramDoes) {
  struct Case {
    std::uint8_t family;
    std::uint8_t lo, hi, six;
    std::int32_t sixteenths;
    bool powerOn;
  };
  const Case cases[] = {
      {0x28, 0x50, 0x05, 0x0C, 85 * 16, true},   {0x28, 0x50, 0x05, 0x10, 85 * 16, false},
      {0x28, 0x5E, 0xFF, 0x0C, -162, false},     {0x28, 0x91, 0x01, 0x0C, 401, false},
      {0x10, 0xAA, 0x00, 0x0C, 85 * 16, false},  {0x10, 0xFF, 0xFF, 0x0C, -8, false},
      {0x10, 0x92, 0xFF, 0x0C, -55 * 16, false}, {0x10, 0x32, 0x01, 0x0C, 25 * 16, false},
  };
  for (const Case& c : cases) {
    std::array<std::uint8_t, 9> pad{c.lo, c.hi, 0x4B, 0x46, 0x7F, 0xFF, c.six, 0x10, 0};
    EXPECT_EQ(scratchpadSixteenths(c.family, pad), c.sixteenths) << int(c.lo) << " " << int(c.hi);
    EXPECT_EQ(isPowerOnScratchpad(c.family, pad), c.powerOn) << int(c.lo) << " " << int(c.hi);
  }
  for (const std::uint8_t f : {0x28, 0x10, 0x22, 0x3B, 0x42}) EXPECT_TRUE(isThermometer(f));
  for (const std::uint8_t f : {0x01, 0x26, 0x00}) EXPECT_FALSE(isThermometer(f));
}

TEST_F(TemperatureRound, StopsAtAChipBoundary) {
  const std::int32_t h = open(10);
  std::vector<RomId> roms;
  for (int k = 0; k < simulated::kNetwork10Chips; ++k) roms.push_back(simulated::network10Chip(k));
  int asked = 0;
  RoundOptions options;
  // Once the wait is over, asked before each chip: stops before the fourth.
  options.stopRequested = [&] { return clock_->sleptMs() >= 750 && ++asked > 3; };
  const RoundResult r = readTemperatures(h, roms, options);
  EXPECT_EQ(r.chips.size(), 3u);
  for (const ChipReading& c : r.chips) EXPECT_EQ(c.status, ChipStatus::Ok);
  // A stop during the wait: no chip is read, the pull-up is off again.
  const std::uint64_t before = clock_->sleptMs();
  options.stopRequested = [&] { return clock_->sleptMs() >= before + 300; };
  EXPECT_TRUE(readTemperatures(h, roms, options).chips.empty());
  EXPECT_EQ(clock_->sleptMs() - before, 300u);
  EXPECT_EQ(TMOneWireLevel(h, 1, 0, 0), 0);
  // An ended session: every chip is an adapter failure, nothing is sent.
  TMEndSession(h);
  const RoundResult ended = readTemperatures(h, roms);
  ASSERT_EQ(ended.chips.size(), roms.size());
  EXPECT_EQ(ended.chips[0].status, ChipStatus::Adapter);
  EXPECT_EQ(ended.chips[0].code, -200);
}

}  // namespace
}  // namespace qtm614::tmex
