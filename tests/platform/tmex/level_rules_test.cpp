// TMOneWireLevel's argument rules through every port type of this system and the scripted one:
// each port type's factory is wrapped so that the test sees every call its driver receives.

#include "tests/platform/tmex/level_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/clock/virtual_clock.h"
#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/registry.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/testing/forwarding_driver.h"
#include "platform/tmex/testing/scripted_port.h"
#include "platform/tmex/testing/w1_kernel_model.h"
#include "tests/platform/tmex/ds2480b/pty_rig.h"

namespace qtm614::tmex {
namespace {

using testing::DriverLevelCall;

// A driver that passes every call on and notes the level calls with their answers.
class LevelSpy : public testing::ForwardingDriver {
 public:
  LevelSpy(std::unique_ptr<PortDriver> inner, std::vector<DriverLevelCall>& calls)
      : ForwardingDriver(std::move(inner)), calls_(calls) {}

  std::int16_t oneWireLevel(std::int16_t operation, std::int16_t level,
                            std::int16_t prime) override {
    const std::int16_t answer = ForwardingDriver::oneWireLevel(operation, level, prime);
    calls_.push_back({operation, level, prime, answer});
    return answer;
  }

 private:
  std::vector<DriverLevelCall>& calls_;
};

class LevelRules : public ::testing::Test {
 protected:
  // Wraps the factory now in force for portType (the registration stays until the library reset
  // or until the test's registrations go).
  void spyOn(std::int16_t portType) {
    const PortFactory real = findPortType(portType);
    ASSERT_TRUE(real) << "port type " << portType;
    registerPortType(portType, [real, this](const PortRequest& request) {
      PortOpening opening = real(request);
      if (opening.driver)
        opening.driver = std::make_unique<LevelSpy>(std::move(opening.driver), calls_);
      return opening;
    });
    spied_.push_back(portType);
  }
  void TearDown() override {
    for (const std::int16_t t : spied_) unregisterPortType(t);
  }

  // A session of portType on portNum, set up, with every (operation, level, prime) sent through.
  void expectRulesOn(std::int16_t portType, std::int16_t portNum) {
    spyOn(portType);
    const std::int32_t session = TMExtendedStartSession(portNum, portType, nullptr);
    ASSERT_GT(session, 0) << "port type " << portType;
    ASSERT_EQ(TMSetup(session), kSetupReady) << "port type " << portType;
    testing::expectLevelRules(
        session, [this] { return std::exchange(calls_, {}); },
        "port type " + std::to_string(portType));
    EXPECT_EQ(TMEndSession(session), 1);
  }

  std::vector<DriverLevelCall> calls_;
  std::vector<std::int16_t> spied_;
};

TEST_F(LevelRules, SimulatedNetworks) {
  ScopedVirtualClock clock;
  resetLibraryForTests();
  expectRulesOn(kSimulatedPortType, 1);
  resetLibraryForTests();
}

TEST_F(LevelRules, Ds2480bAdaptersUnderBothNumbers) {
  ds2480b::PtyRig rig(1);
  expectRulesOn(kDs2480bPortType, ds2480b::kPort);
  bindPortPath(kOurDs2480bPortType, ds2480b::kPort, rig.linkPath());
  expectRulesOn(kOurDs2480bPortType, ds2480b::kPort);
  EXPECT_EQ(rig.emulator().chipCounters().programPulses, 0U);
}

TEST_F(LevelRules, KernelW1Masters) {
  ScopedVirtualClock clock;
  resetLibraryForTests();
  w1netlink::W1KernelModel model;
  auto network = simulated::buildNetwork(1);
  model.addMaster(1, *network);
  expectRulesOn(kW1NetlinkPortType, 1);
  resetLibraryForTests();
}

TEST_F(LevelRules, ScriptedPort) {
  ScriptedPort port;
  expectRulesOn(ScriptedPort::kPortType, 1);
}

TEST_F(LevelRules, EveryBuiltInTypeIsCoveredAbove) {
  const std::vector<std::int16_t> covered = {kSimulatedPortType, kDs2480bPortType,
                                             kW1NetlinkPortType, kOurDs2480bPortType};
  std::vector<std::int16_t> builtIn;
  for (const AdapterDescriptor* d : builtInAdapters()) builtIn.push_back(d->portType);
  EXPECT_EQ(builtIn, covered) << "a new port type needs its case above";
  EXPECT_EQ(fallbackAdapter(), nullptr) << "the types outside the table need a case above";
}

}  // namespace
}  // namespace qtm614::tmex
