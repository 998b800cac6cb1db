// A round of readings (every chip converted at once, each scratchpad read as one block) against
// the same chips read one by one as the program does it (its default allowance of 1000 ms per
// conversion).
//
// On a simulated bus of N = 1, 10, 50 DS18B20s, the conversion wait on a virtual clock: the bus
// time counted from the resets and slots on the line at standard speed (reset 0.96 ms, slot
// 0.07 ms) plus the waits, against the floor of one conversion (750 ms) and the least traffic a
// round needs (reset, Skip ROM, Convert T; per chip reset, Match ROM, Read Scratchpad and nine
// bytes).
//
// Through the DS2480B emulator paced like a 9600 baud line, N = 3 (network 2) and N = 10
// (network 10): the wall time of the round plus its wait on the virtual clock, against one
// conversion plus the line's floor for the bytes of the round's one Convert T and N scratchpad
// reads; and the scanner on network 2 the same way.

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ds2480b_cycle/line_floor.h"
#include "platform/clock/virtual_clock.h"
#include "platform/tmex/adapters/ds2480b/ds2480b_bus_master.h"
#include "platform/tmex/adapters/simulated/simulated_bus_master.h"
#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/devices/ds18b20.h"
#include "platform/tmex/network_search.h"
#include "platform/tmex/registry.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/temperature_round.h"
#include "platform/tmex/testing/library_reset.h"
#include "platform/tmex/testing/line_statistics.h"
#include "platform/tmex/tmex_api.h"
#include "tests/support/reading_sequence.h"
#include "tests/support/temp_folder.h"
#include "tools/ds2480b-emulator/network_bus.h"
#include "tools/ds2480b-emulator/pty_emulator.h"
#include "tools/ds2480b-emulator/shared_virtual_clock.h"
#include "tools/qtm614-scan/scan.h"

namespace {

using namespace qtm614;
using tmex::RomId;

constexpr std::int16_t kCountedType = 94;
constexpr std::uint32_t kConversionMs = 750;
constexpr std::uint32_t kProgramAllowanceMs = 1000;
constexpr double kResetMs = 0.96;
constexpr double kSlotMs = 0.07;

// Resets and slots that went over the simulated line.
struct LineCount {
  std::uint64_t resets = 0;
  std::uint64_t slots = 0;
  double ms() const { return resets * kResetMs + slots * kSlotMs; }
};

class CountingMaster : public tmex::BusMaster {
 public:
  CountingMaster(tmex::simulated::SimulatedNetwork& net, LineCount& count)
      : inner_(net), count_(count) {}
  tmex::Outcome detect() override { return inner_.detect(); }
  tmex::ResetResult reset() override {
    ++count_.resets;
    return inner_.reset();
  }
  tmex::BitAnswer touchBit(bool bit, bool pullUp) override {
    ++count_.slots;
    return inner_.touchBit(bit, pullUp);
  }
  tmex::ByteAnswer touchByte(std::uint8_t byte, bool pullUp) override {
    count_.slots += 8;
    return inner_.touchByte(byte, pullUp);
  }
  tmex::Outcome strongPullUpNow() override { return inner_.strongPullUpNow(); }
  tmex::Outcome endStrongPullUp() override { return inner_.endStrongPullUp(); }

 private:
  tmex::simulated::SimulatedBusMaster inner_;
  LineCount& count_;
};

std::unique_ptr<tmex::simulated::SimulatedNetwork> busOf(int n, std::vector<RomId>& roms) {
  auto net = std::make_unique<tmex::simulated::SimulatedNetwork>();
  for (int k = 0; k < n; ++k) {
    tmex::devices::ThermometerSetup s;
    s.rom = tmex::romWithCrc((static_cast<RomId>(0xB00001 + k) << 8) | 0x28);
    roms.push_back(s.rom);
    net->bus.attach(std::make_unique<tmex::devices::Ds18b20>(s));
  }
  return net;
}

void simulatedBus(int n) {
  tmex::resetLibraryForTests();
  ScopedVirtualClock clock;
  std::vector<RomId> roms;
  auto net = busOf(n, roms);
  LineCount count;
  tmex::registerBusMasterType(kCountedType, [&](const tmex::PortRequest&) {
    return tmex::BusMasterOpening{std::make_unique<CountingMaster>(*net, count), 0};
  });
  const std::int32_t h = TMExtendedStartSession(1, kCountedType, nullptr);
  TMSetup(h);

  count = {};
  std::uint64_t slept = clock->sleptMs();
  tmex::RoundOptions options;
  options.conversionMs = kConversionMs;
  const tmex::RoundResult r = tmex::readTemperatures(h, roms, options);
  const double roundMs = static_cast<double>(clock->sleptMs() - slept) + count.ms();
  std::size_t ok = 0;
  for (const auto& c : r.chips) ok += c.status == tmex::ChipStatus::Ok ? 1 : 0;
  // The least a round needs: reset, Skip ROM, Convert T; per chip reset and 19 bytes.
  const double floorMs =
      kConversionMs + kResetMs + 16 * kSlotMs + n * (kResetMs + 19 * 8 * kSlotMs);

  count = {};
  slept = clock->sleptMs();
  testing::ReadingOptions program;
  program.conversionWait = [&] { clock->sleepMs(kProgramAllowanceMs); };
  std::size_t programOk = 0;
  for (const RomId rom : roms) programOk += testing::readChip(h, rom, program).ok() ? 1 : 0;
  const double oneByOneMs = static_cast<double>(clock->sleptMs() - slept) + count.ms();
  TMEndSession(h);
  tmex::unregisterPortType(kCountedType);

  std::printf(
      "simulated bus, N = %2d: round %8.1f ms (%zu ok) = %.3f x the floor %.1f ms; one by one as "
      "the program reads %9.1f ms (%zu ok) = %.1f x the round\n",
      n, roundMs, ok, roundMs / floorMs, floorMs, oneByOneMs, programOk, oneByOneMs / roundMs);
}

// The paced emulator in front of a network, the driver of port type 5 counting its line.
struct PacedAdapter {
  std::optional<testing::TempFolder> folder;
  std::unique_ptr<tmex::simulated::SimulatedNetwork> net;
  std::unique_ptr<emulator::NetworkBus> bus;
  std::unique_ptr<emulator::PtyEmulator> adapter;
  std::string path;

  bool start(std::int16_t network) {
    folder.emplace("qtm614-bench-");
    net = tmex::simulated::buildNetwork(network);
    bus = std::make_unique<emulator::NetworkBus>(*net);
    emulator::PtyEmulatorOptions options;
    options.paced = true;
    options.linkPath = folder->file("tty");
    std::string error;
    adapter = emulator::PtyEmulator::start(*bus, options, &error);
    if (!adapter) {
      std::printf("no emulated adapter: %s\n", error.c_str());
      return false;
    }
    path = options.linkPath;
    tmex::registerBusMasterType(
        tmex::kDs2480bPortType,
        ds2480b::ds2480bFactory(ds2480b::Ds2480bSettings{}, ds2480b::countingSerialOpener()));
    tmex::bindPortPath(tmex::kDs2480bPortType, 1, path);
    return true;
  }
  ~PacedAdapter() {
    tmex::resetLibraryForTests();
    tmex::unregisterPortType(tmex::kDs2480bPortType);
  }
};

double wallMsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Bytes host to adapter and back of the least a round needs over a DS2480B: the conversion (reset
// command, data mode, Skip ROM, command mode, Convert T as 8 bit commands with the pull-up on the
// last, the pull-up's end), then per chip reset command, data mode, Match ROM, 8 ROM bytes, Read
// Scratchpad, 9 reads, command mode.
double pacedFloorMs(int n) {
  const double sent = (1 + 1 + 1 + 1 + 8 + 1) + n * (1 + 1 + 19 + 1);
  const double received = (1 + 1 + 8 + 1) + n * (1 + 19);
  return kConversionMs + bench::lineFloorMs(sent, received);
}

void pacedEmulator(std::int16_t network) {
  tmex::resetLibraryForTests();
  SharedVirtualClock clock;
  PacedAdapter paced;
  if (!paced.start(network)) return;
  const std::int32_t h = TMExtendedStartSession(1, tmex::kDs2480bPortType, nullptr);
  if (h <= 0 || TMSetup(h) != tmex::kSetupReady) {
    std::printf("no session through the emulated adapter\n");
    return;
  }
  const tmex::SearchOutcome found = tmex::searchNetwork(h);
  const int n = static_cast<int>(found.roms.size());

  tmex::RoundOptions options;
  options.conversionMs = kConversionMs;
  const ds2480b::LineStatistics before = ds2480b::lineStatistics();
  auto start = std::chrono::steady_clock::now();
  const std::int64_t virtualStart = clock.steadyMicros();
  const tmex::RoundResult r = tmex::readTemperatures(h, found.roms, options);
  const double wall = wallMsSince(start);
  // The wait advanced the virtual clock by exactly the conversion time; the line's bytes took
  // real time, paced.
  const double roundMs = wall + (clock.steadyMicros() - virtualStart) / 1000.0;
  const ds2480b::LineStatistics after = ds2480b::lineStatistics();
  std::size_t ok = 0;
  for (const auto& c : r.chips) ok += c.status == tmex::ChipStatus::Ok ? 1 : 0;

  testing::ReadingOptions program;
  program.conversionWait = [&] { clock.sleepMs(kProgramAllowanceMs); };
  start = std::chrono::steady_clock::now();
  const std::int64_t programStart = clock.steadyMicros();
  std::size_t programOk = 0;
  for (const RomId rom : found.roms) programOk += testing::readChip(h, rom, program).ok() ? 1 : 0;
  const double oneByOneMs = wallMsSince(start) + (clock.steadyMicros() - programStart) / 1000.0;
  TMEndSession(h);

  const double floorMs = pacedFloorMs(n);
  std::printf(
      "paced DS2480B at 9600 baud, N = %2d: round %7.1f ms (%zu ok; %llu bytes sent, %llu "
      "received, %llu writes) = %.3f x the floor %.1f ms; one by one as the program reads "
      "%7.1f ms (%zu ok)\n",
      n, roundMs, ok, static_cast<unsigned long long>(after.bytesWritten - before.bytesWritten),
      static_cast<unsigned long long>(after.bytesRead - before.bytesRead),
      static_cast<unsigned long long>(after.writes - before.writes), roundMs / floorMs, floorMs,
      oneByOneMs, programOk);
}

void scannerOverPacedEmulator() {
  tmex::resetLibraryForTests();
  SharedVirtualClock clock;
  PacedAdapter paced;
  if (!paced.start(2)) return;
  std::ostringstream out;
  std::ostringstream err;
  const auto start = std::chrono::steady_clock::now();
  const std::int64_t virtualStart = clock.steadyMicros();
  const int status = scan::scanMain({"5", paced.path}, out, err);
  const double ms = wallMsSince(start) + (clock.steadyMicros() - virtualStart) / 1000.0;
  std::printf("qtm614-scan, network 2 through the paced DS2480B: %.1f ms (status %d)\n%s%s", ms,
              status, out.str().c_str(), err.str().c_str());
}

}  // namespace

int main() {
  for (const int n : {1, 10, 50}) simulatedBus(n);
  for (const std::int16_t network : {2, 10}) pacedEmulator(network);
  scannerOverPacedEmulator();
  return 0;
}
