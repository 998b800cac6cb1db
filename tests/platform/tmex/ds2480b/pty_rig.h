#pragma once
// An emulated DS2480B on a pseudo-terminal with the chips of a simulated network, reachable as
// port type 5, port 1 through a link in a temporary folder. Deadlines are short, so failures show
// quickly.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/tmex/adapters/ds2480b/ds2480b_bus_master.h"
#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/registry.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/testing/library_reset.h"
#include "platform/tmex/testing/line_statistics.h"
#include "platform/tmex/tmex_api.h"
#include "tests/support/temp_folder.h"
#include "tools/ds2480b-emulator/network_bus.h"
#include "tools/ds2480b-emulator/pty_emulator.h"
#include "tools/ds2480b-emulator/shared_virtual_clock.h"

namespace qtm614::ds2480b {

// Long enough that a loaded test machine never misses an answer, short enough to wait out.
inline constexpr std::chrono::milliseconds kTestAnswerTimeout{1000};
inline constexpr std::int16_t kPort = 1;

class PtyRig {
 public:
  explicit PtyRig(std::int16_t network, Speed speed = Speed::Standard)
      : net_(tmex::simulated::buildNetwork(network)), bus_(*net_) {
    tmex::resetLibraryForTests();
    resetLineStatistics();
    Ds2480bSettings settings;
    settings.speed = speed;
    settings.answerTimeout = kTestAnswerTimeout;
    tmex::registerBusMasterType(tmex::kDs2480bPortType,
                                ds2480bFactory(settings, countingSerialOpener()));
    linkPath_ = folder_.file("ttyDS2480B");
    tmex::bindPortPath(tmex::kDs2480bPortType, kPort, linkPath_);
    startEmulator();
  }

  ~PtyRig() {
    // Sessions end while the emulator still listens.
    tmex::resetLibraryForTests();
    emulator_.reset();
  }

  PtyRig(const PtyRig&) = delete;
  PtyRig& operator=(const PtyRig&) = delete;

  void startEmulator(emulator::PtyEmulatorOptions options = {}) {
    options.linkPath = linkPath_;
    std::string error;
    emulator_ = emulator::PtyEmulator::start(bus_, options, &error);
    ASSERT_NE(emulator_, nullptr) << error;
  }
  void stopEmulator() { emulator_.reset(); }

  // A session on port 1, set up; 0 when either step failed (the setup's answer in *setup).
  std::int32_t openSession(std::int16_t* setup = nullptr) {
    const std::int32_t session = TMExtendedStartSession(kPort, tmex::kDs2480bPortType, nullptr);
    if (session <= 0) return 0;
    const std::int16_t answer = TMSetup(session);
    if (setup != nullptr) *setup = answer;
    return answer == tmex::kSetupReady ? session : 0;
  }

  // Waits briefly (real time) until the emulator's state satisfies done.
  template <typename Condition>
  bool waitFor(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  emulator::PtyEmulator& emulator() { return *emulator_; }
  tmex::simulated::SimulatedNetwork& network() { return *net_; }
  const std::string& linkPath() const { return linkPath_; }
  SharedVirtualClock& clock() { return clock_; }

 private:
  SharedVirtualClock clock_;
  std::unique_ptr<tmex::simulated::SimulatedNetwork> net_;
  emulator::NetworkBus bus_;
  testing::TempFolder folder_{"qtm614-ds2480b-"};
  std::string linkPath_;
  std::unique_ptr<emulator::PtyEmulator> emulator_;
};

}  // namespace qtm614::ds2480b
