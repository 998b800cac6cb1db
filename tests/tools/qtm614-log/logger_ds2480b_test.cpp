// The logger through a DS2480B adapter emulated on a pseudo-terminal: the same statuses as on the
// simulated adapter, every chip's scratchpad read as one write to the adapter.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/tmex/adapters/ds2480b/ds2480b_bus_master.h"
#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/devices/ds18b20.h"
#include "platform/tmex/registry.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/testing/library_reset.h"
#include "platform/tmex/testing/line_statistics.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/qtm614-log/csv_test_support.h"
#include "tools/ds2480b-emulator/network_bus.h"
#include "tools/ds2480b-emulator/pty_emulator.h"
#include "tools/ds2480b-emulator/shared_virtual_clock.h"
#include "tools/qtm614-log/log_main.h"

namespace qtm614::logger {
namespace {

// Runs logMain inside the test process against an emulated adapter and checks the status words it
// writes to the CSV file. logThroughAdapter starts the emulator on the given network, registers
// the port type with a serial opener that counts, runs a fixed number of rounds and folds the CSV
// lines into an Outcome. The tests compare its words by round, or the write counts of two runs.
// Library state, port registration and line statistics outlive a call, so a run resets them.
struct Outcome {
  int status = -1;
  std::vector<std::string> rounds;  // the statuses of each round's lines
  std::string err;
  ds2480b::LineStatistics line;
};

// `rounds` rounds of the logger on the network's chips behind an emulated adapter.
Outcome logThroughAdapter(tmex::simulated::SimulatedNetwork& net, std::uint64_t rounds,
                          std::vector<std::string> extra = {}) {
  tmex::resetLibraryForTests();
  SharedVirtualClock clock;
  emulator::NetworkBus bus(net);
  const ::qtm614::testing::TempFolder folder("qtm614-log-ds2480b-");
  emulator::PtyEmulatorOptions options;
  options.linkPath = folder.file("tty");
  std::string error;
  auto adapter = emulator::PtyEmulator::start(bus, options, &error);
  Outcome o;
  // Without an emulator the caller gets status -1 and no rounds, so its comparison of rounds fails
  // too.
  if (!adapter) {
    ADD_FAILURE() << error;
    return o;
  }
  ds2480b::Ds2480bSettings settings;
  settings.answerTimeout = std::chrono::milliseconds(300);
  tmex::registerBusMasterType(tmex::kDs2480bPortType,
                              ds2480b::ds2480bFactory(settings, ds2480b::countingSerialOpener()));
  ds2480b::resetLineStatistics();
  std::vector<std::string> args = {"5", options.linkPath, "--every",
                                   "2", "--csv",          folder.file("r.csv")};
  args.insert(args.end(), extra.begin(), extra.end());
  LogMainHooks hooks;
  // Stamps follow the virtual clock with no calendar date added: below they only have to differ
  // from round to round.
  hooks.utcMillis = [&clock] { return clock.steadyMicros() / 1000; };
  hooks.stopRequested = [] { return false; };
  hooks.maxRounds = rounds;
  std::ostringstream out;
  std::ostringstream err;
  o.status = logMain(args, Extension{}, out, err, hooks);
  o.err = err.str();
  // The counts cover the run since resetLineStatistics, set-up included, and are taken before the
  // teardown.
  o.line = ds2480b::lineStatistics();
  const std::vector<std::string> lines =
      testing::csvLines(::qtm614::testing::readFile(folder.file("r.csv")));
  std::string stamp;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string t = lines[i].substr(0, lines[i].find(','));
    // Lines of one round share a time stamp, so a change opens a new entry. The empty starting
    // stamp differs from the first line's, which makes back() valid below; three ok lines with one
    // stamp become "ok ok ok".
    if (t != stamp) o.rounds.emplace_back();
    stamp = t;
    o.rounds.back() +=
        (o.rounds.back().empty() ? "" : " ") + lines[i].substr(lines[i].rfind(',') + 1);
  }
  // The logger's side goes first, the emulator last, while the bus and clock it was started with
  // still exist.
  tmex::resetLibraryForTests();
  tmex::unregisterPortType(tmex::kDs2480bPortType);
  adapter.reset();
  return o;
}

TEST(LoggerThroughDs2480b, EveryStatusWhereItBelongs) {
  struct Case {
    std::int16_t network;
    std::uint64_t rounds;
    std::vector<std::string> extra;
    std::vector<std::string> expected;
  };
  const std::string port1 = tmex::romToHex(tmex::simulated::kPort1Chip);
  const Case cases[] = {
      {2, 2, {}, {"ok ok ok", "ok ok ok"}},
      {5, 4, {}, {"ok", "ok", "ok", "ok"}},
      {6, 2, {}, {"ok", "ok"}},
      {7, 5, {}, {"ok", "absent", "ok", "ok", "absent"}},
      {8, 3, {}, {"ok", "adapter", "adapter"}},
      {9, 1, {"--chip", port1}, {"short"}},
  };
  for (const Case& c : cases) {
    // Faults such as network 7's depend on what the bus has seen so far, so a case gets a network
    // of its own. The exit status stays kExitOk even where lines say absent, adapter or short.
    auto net = tmex::simulated::buildNetwork(c.network);
    const Outcome o = logThroughAdapter(*net, c.rounds, c.extra);
    EXPECT_EQ(o.status, kExitOk) << "network " << c.network << ": " << o.err;
    EXPECT_EQ(o.rounds, c.expected) << "network " << c.network << ": " << o.err;
  }
}

TEST(LoggerThroughDs2480b, PowerOnAndCrcAreNoTemperature) {
  tmex::simulated::SimulatedNetwork net;
  tmex::devices::ThermometerSetup never;
  never.rom = tmex::romWithCrc(0x0000000000E00128);
  // A DS18B20 that has not converted holds 85 degrees from power-on, which must be logged as
  // power-on, not ok.
  never.faults.conversionNeverRuns = true;
  tmex::devices::ThermometerSetup noisy;
  noisy.rom = tmex::romWithCrc(0x0000000000E00228);
  noisy.faults.corruptEveryNthScratchpadRead = 1;
  net.bus.attach(std::make_unique<tmex::devices::Ds18b20>(never));
  net.bus.attach(std::make_unique<tmex::devices::Ds18b20>(noisy));
  // The words expected below stand in the order of these --chip options.
  const Outcome o = logThroughAdapter(
      net, 2, {"--chip", tmex::romToHex(never.rom), "--chip", tmex::romToHex(noisy.rom)});
  EXPECT_EQ(o.rounds, (std::vector<std::string>{"power-on crc", "power-on crc"})) << o.err;
}

TEST(LoggerThroughDs2480b, EachChipsScratchpadIsOneWrite) {
  // Ten chips against one: the nine more cost nine writes to the adapter, one each.
  auto one = tmex::simulated::buildNetwork(1);
  auto ten = tmex::simulated::buildNetwork(10);
  const std::string port1 = tmex::romToHex(tmex::simulated::kPort1Chip);
  std::vector<std::string> tenChips;
  for (int k = 0; k < tmex::simulated::kNetwork10Chips; ++k) {
    tenChips.push_back("--chip");
    tenChips.push_back(tmex::romToHex(tmex::simulated::network10Chip(k)));
  }
  const Outcome a = logThroughAdapter(*one, 1, {"--chip", port1});
  const Outcome b = logThroughAdapter(*ten, 1, tenChips);
  ASSERT_EQ(a.rounds, std::vector<std::string>{"ok"}) << a.err;
  ASSERT_EQ(b.rounds.size(), 1u) << b.err;
  // Subtracting cancels the costs both runs share; two writes per scratchpad would give 18 here
  // instead of 9.
  EXPECT_EQ(b.line.writes - a.line.writes, 9u);
}

}  // namespace
}  // namespace qtm614::logger
