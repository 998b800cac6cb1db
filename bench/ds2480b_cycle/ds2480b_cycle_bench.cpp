// One full reading cycle through a DS2480B adapter, emulated on a pseudo-terminal and paced like a
// 9600 baud line, without the conversion wait (it runs on a virtual clock). Reports the bytes sent
// and received, the answers waited for, the wall time, and the floor: the larger direction's bytes
// at 1.04 ms each (the line is full duplex, so the two directions overlap).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "bench/ds2480b_cycle/line_floor.h"
#include "platform/tmex/adapters/ds2480b/ds2480b_bus_master.h"
#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/registry.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/testing/library_reset.h"
#include "platform/tmex/testing/line_statistics.h"
#include "platform/tmex/tmex_api.h"
#include "tests/support/reading_sequence.h"
#include "tests/support/temp_folder.h"
#include "tools/ds2480b-emulator/network_bus.h"
#include "tools/ds2480b-emulator/pty_emulator.h"
#include "tools/ds2480b-emulator/shared_virtual_clock.h"

namespace {

using namespace qtm614;

// Per cycle, for the summary after the run.
struct CycleFigures {
  double sent = 0;
  double received = 0;
  double wallMs = 0;
};
// Stays all zero when no cycle completes, which main takes as nothing to report.
CycleFigures lastFigures;

void BM_ReadingCycleOverPacedEmulator(benchmark::State& state) {
  // The conversion wait passes on this clock, while the wall time below comes from steady_clock,
  // so the wait adds nothing to the measured figures.
  SharedVirtualClock clock;
  tmex::resetLibraryForTests();
  auto net = tmex::simulated::buildNetwork(1);
  emulator::NetworkBus bus(*net);
  // Optional so that the folder can be created inside the try and still outlive it: the emulator's
  // link lies in it for the whole run.
  std::optional<testing::TempFolder> folder;
  try {
    folder.emplace("qtm614-bench-");
  } catch (const std::runtime_error& e) {
    state.SkipWithError(e.what());
    return;
  }
  emulator::PtyEmulatorOptions options;
  options.paced = true;
  options.linkPath = folder->file("tty");
  std::string error;
  auto adapter = emulator::PtyEmulator::start(bus, options, &error);
  if (!adapter) {
    state.SkipWithError(error.c_str());
    return;
  }
  // The driver of port type 5 with its default settings, its serial line counted.
  tmex::registerBusMasterType(
      tmex::kDs2480bPortType,
      ds2480b::ds2480bFactory(ds2480b::Ds2480bSettings{}, ds2480b::countingSerialOpener()));
  // Port 1 must lead to the emulator's link before the session is opened on it.
  tmex::bindPortPath(tmex::kDs2480bPortType, 1, options.linkPath);
  const std::int32_t session = TMExtendedStartSession(1, tmex::kDs2480bPortType, nullptr);
  // The setup is tried only with a positive handle; zero or less already means that no session was
  // opened.
  if (session <= 0 || TMSetup(session) != tmex::kSetupReady) {
    state.SkipWithError("no session through the emulated adapter");
    return;
  }

  testing::ReadingOptions reading;
  reading.conversionWait = [] { sleepMs(900); };  // on the virtual clock
  std::uint64_t sent = 0;
  std::uint64_t received = 0;
  std::uint64_t waits = 0;
  std::uint64_t writes = 0;
  double wallMs = 0;
  std::int64_t cycles = 0;
  for (auto _ : state) {
    // The line's counters run on from cycle to cycle, so each cycle's share is the difference of
    // two snapshots. Both are taken outside the timed span.
    const ds2480b::LineStatistics before = ds2480b::lineStatistics();
    const auto start = std::chrono::steady_clock::now();
    // A failed reading leaves the loop before it is added to the totals, so the averages cover
    // complete cycles only; the cleanup after the loop still runs.
    if (!testing::readChip(session, tmex::simulated::kPort1Chip, reading).ok()) {
      state.SkipWithError("a reading failed");
      break;
    }
    wallMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const ds2480b::LineStatistics after = ds2480b::lineStatistics();
    sent += after.bytesWritten - before.bytesWritten;
    received += after.bytesRead - before.bytesRead;
    waits += after.waits - before.waits;
    writes += after.writes - before.writes;
    ++cycles;
  }
  // The session ends while the emulator can still answer; the adapter goes last, after the library
  // is reset and the driver unregistered.
  TMEndSession(session);
  tmex::resetLibraryForTests();
  tmex::unregisterPortType(tmex::kDs2480bPortType);
  adapter.reset();
  // Without a complete cycle the averages below would divide by zero.
  if (cycles == 0) return;

  const double n = static_cast<double>(cycles);
  lastFigures = {static_cast<double>(sent) / n, static_cast<double>(received) / n, wallMs / n};
  // With 100 bytes sent and 60 received per cycle, the floor is 100 * 10 * 1000 / 9600 = 104.2 ms;
  // the 60 overlap and add nothing.
  const double floorMs = bench::lineFloorMs(lastFigures.sent, lastFigures.received);
  state.counters["bytes_sent"] = lastFigures.sent;
  state.counters["bytes_received"] = lastFigures.received;
  state.counters["writes"] = static_cast<double>(writes) / n;
  state.counters["answers_waited"] = static_cast<double>(waits) / n;
  state.counters["wall_ms"] = wallMs / n;
  state.counters["floor_ms"] = floorMs;
  // 1.0 would mean a line that is never idle: 125 ms over a floor of 104.2 ms gives 1.20.
  state.counters["wall_over_floor"] = wallMs / n / floorMs;
}

// Real time is the measure because a cycle mostly waits for the paced line, which processor time
// would hide. The count is fixed at 30 cycles, so the run's length does not depend on the
// library's own estimate.
BENCHMARK(BM_ReadingCycleOverPacedEmulator)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has taken out the options it knows; whatever is left over ends the program with
  // status 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Skipped when the benchmark was filtered out or completed no cycle, which also keeps a zero
  // floor out of the division.
  if (lastFigures.wallMs > 0) {
    const double floorMs = bench::lineFloorMs(lastFigures.sent, lastFigures.received);
    std::printf(
        "per reading cycle: %.1f bytes host to adapter, %.1f bytes adapter to host; floor %.1f ms "
        "(the larger direction, 10 bits a byte at 9600 baud); wall %.1f ms = %.2f x the floor\n",
        lastFigures.sent, lastFigures.received, floorMs, lastFigures.wallMs,
        lastFigures.wallMs / floorMs);
  }
  return 0;
}
