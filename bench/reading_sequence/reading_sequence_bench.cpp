// CPU time of one reading on simulated network 1 through the eight entry points: the program's
// whole sequence (ROM, strong access, Convert T, pull-up on and off, ROM, access, Read Scratchpad
// and nine bytes, CRC) with the conversion wait taken off: the virtual clock jumps past it.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "onewire/ibtmexpw.h"
#include "platform/clock/virtual_clock.h"
#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/crc8.h"
#include "platform/tmex/rom_id.h"

namespace {

using qtm614::tmex::RomId;

std::array<std::uint8_t, 15362> stateBuffer{};

// One reading; false when any step failed or the CRC did not fit.
bool takeReading(std::int32_t h, RomId rom, qtm614::VirtualClock& clock) {
  std::array<std::int16_t, 10> romBuffer{};
  auto loadRom = [&] {
    for (int k = 0; k < 8; ++k)
      romBuffer[static_cast<std::size_t>(k)] = qtm614::tmex::romByte(rom, k);
    return TMRom(h, stateBuffer.data(), romBuffer.data()) >= 0;
  };
  if (!loadRom() || TMStrongAccess(h, stateBuffer.data()) <= 0) return false;
  const std::int16_t convert = TMTouchByte(h, 0x44);
  if (convert < 0 || convert == 255 || TMOneWireLevel(h, 0, 1, 0) < 0) return false;
  clock.advanceMicros(900'000);  // the conversion wait, not measured
  if (TMOneWireLevel(h, 0, 0, 0) < 0 || !loadRom() || TMAccess(h, stateBuffer.data()) <= 0) {
    return false;
  }
  const std::int16_t command = TMTouchByte(h, 0xBE);
  if (command < 0 || command == 255) return false;
  std::array<std::uint8_t, 9> pad{};
  for (std::uint8_t& b : pad) {
    const std::int16_t r = TMTouchByte(h, 0xFF);
    if (r < 0) return false;
    b = static_cast<std::uint8_t>(r);
  }
  return qtm614::tmex::crc8(pad) == 0;
}

void BM_ReadingSequenceNetwork1(benchmark::State& state) {
  qtm614::ScopedVirtualClock clock;
  const std::int32_t h = TMExtendedStartSession(1, 0, nullptr);
  if (h <= 0 || TMSetup(h) != 1) {
    state.SkipWithError("no session on simulated network 1");
    return;
  }
  std::int64_t good = 0;
  for (auto _ : state) {
    const bool ok = takeReading(h, qtm614::tmex::simulated::kPort1Chip, *clock);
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
