// CPU time of one reading on simulated network 1 through the eight entry points: the program's
// whole sequence (ROM, strong access, Convert T, pull-up on and off, ROM, access, Read Scratchpad
// and nine bytes, CRC) with the conversion wait taken off: the virtual clock jumps past it.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "onewire/ibtmexpw.h"
#include "platform/clock/virtual_clock.h"
#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "tests/support/reading_sequence.h"

namespace {

void BM_ReadingSequenceNetwork1(benchmark::State& state) {
  qtm614::ScopedVirtualClock clock;
  const std::int32_t h = TMExtendedStartSession(1, 0, nullptr);
  if (h <= 0 || TMSetup(h) != 1) {
    state.SkipWithError("no session on simulated network 1");
    return;
  }
  qtm614::testing::ReadingOptions options;
  options.conversionWait = [&clock] { clock->advanceMicros(900'000); };  // the wait, not measured
  std::int64_t good = 0;
  for (auto _ : state) {
    const bool ok = qtm614::testing::readChip(h, qtm614::tmex::simulated::kPort1Chip, options).ok();
    benchmark::DoNotOptimize(ok);
    good += ok ? 1 : 0;
  }
  TMEndSession(h);
  if (good != state.iterations()) state.SkipWithError("a reading failed");
  state.counters["readings"] = static_cast<double>(good);
}
BENCHMARK(BM_ReadingSequenceNetwork1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
