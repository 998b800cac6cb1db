// The faults of the simulated networks, at the level of the line.

#include <gtest/gtest.h>

#include "platform/clock/virtual_clock.h"
#include "platform/tmex/adapters/simulated/simulated_bus_master.h"
#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/rom_search.h"
#include "tests/platform/tmex/wire.h"

namespace qtm614::tmex {
namespace {

using testing::crcFits;
using testing::Wire;

class TmexChipFaults : public ::testing::Test {
 protected:
  // Built before the test body runs and destroyed after it, so a network made in a test lives
  // entirely under virtual time.
  ScopedVirtualClock clock_;
};

TEST_F(TmexChipFaults, Network4IsFoundAndAddressedThenShortsDuringFunctionCommands) {
  auto net = simulated::buildNetwork(4);
  Wire w{net->bus};
  EXPECT_TRUE(w.select(simulated::kPort1Chip));
  // The short sets in with the function command, after select has succeeded. A line held low reads
  // as 00h.
  const devices::BusByte b = net->bus.touchByte(devices::kConvertT, false);
  EXPECT_TRUE(b.shorted);
  EXPECT_EQ(b.value, 0x00);
  // The next reset clears it, and the ROM layer answers again.
  simulated::SimulatedBusMaster master(*net);
  const SearchRun run = searchAll(master, kSearchRom);
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.roms.size(), 1U);
  EXPECT_EQ(run.roms[0], simulated::kPort1Chip);
}

TEST_F(TmexChipFaults, Network5CorruptsEveryThirdScratchpadRead) {
  auto net = simulated::buildNetwork(5);
  Wire w{net->bus};
  for (int read = 1; read <= 9; ++read) {
    // Nine reads cover three periods: reads 3, 6 and 9 must fail their CRC and the other six must
    // pass.
    EXPECT_EQ(crcFits(w.scratchpad(simulated::kPort1Chip)), read % 3 != 0) << "read " << read;
  }
}

TEST_F(TmexChipFaults, Network7MissesEveryFifthReset) {
  auto net = simulated::buildNetwork(7);
  Wire w{net->bus};
  for (int reset = 1; reset <= 12; ++reset) {
    // Select makes the one reset of a turn, so the loop counter follows the bus's own count and
    // resets 5 and 10 are missed. Another reset inside the loop would shift the two apart.
    const bool present = w.select(simulated::kPort1Chip);
    EXPECT_EQ(present, reset % 5 != 0) << "reset " << reset;
    // Away means away until the next reset: no scratchpad either.
    w.write({devices::kReadScratchpad});
    // An absent chip leaves the line high, which reads as FFh. A present one that has not
    // converted sends 50h, the low byte of its power-on temperature.
    EXPECT_EQ(w.read() == 0xFF, !present) << "reset " << reset;
  }
}

TEST_F(TmexChipFaults, Network9IsShortedFromTheStart) {
  auto net = simulated::buildNetwork(9);
  EXPECT_EQ(net->bus.reset(), devices::BusReset::Short);
  EXPECT_TRUE(net->bus.touchByte(0xFF, false).shorted);
}

TEST_F(TmexChipFaults, Network8AdapterFallsSilentAtItsSixthReset) {
  auto net = simulated::buildNetwork(8);
  simulated::SimulatedBusMaster master(*net);
  EXPECT_EQ(master.detect(), Outcome::Ok);
  // The detection above does not count as a reset, so the loop makes the good resets that come
  // before the silent one.
  for (std::uint64_t r = 1; r < simulated::kSilentFromReset; ++r) {
    EXPECT_EQ(master.reset(), ResetResult::Presence) << "reset " << r;
  }
  EXPECT_EQ(master.reset(), ResetResult::AdapterFailure);
  EXPECT_TRUE(master.vanished());
  // The silence holds for other calls too: detection and byte traffic fail from here on, not just
  // resets.
  EXPECT_EQ(master.detect(), Outcome::AdapterFailure);
  EXPECT_EQ(master.touchByte(0xFF, false).outcome, Outcome::AdapterFailure);
  // The network's chip is still there: a fresh network answers again.
  auto freshNet = simulated::buildNetwork(8);
  simulated::SimulatedBusMaster fresh(*freshNet);
  EXPECT_EQ(fresh.reset(), ResetResult::Presence);
}

}  // namespace
}  // namespace qtm614::tmex
