#pragma once
// Fixtures over the driver library: a clean library, the window fields that the layer reads,
// a virtual clock, and a scripted port that records every call (and answers its own sessions).

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "onewire/ibtmexpw.h"
#include "onewire/window_fields.h"
#include "platform/clock/virtual_clock.h"
#include "platform/tmex/testing/library_reset.h"
#include "platform/tmex/testing/scripted_port.h"

namespace qtm614::onewire_test {

using tmex::EntryPoint;
using tmex::ScriptedCall;
using tmex::ScriptedPort;

using SessionAndByte = std::pair<std::int32_t, std::int32_t>;

class DriverLibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    tmex::resetLibraryForTests();
    port_.emplace();
    pOneWireWindowFields = &state_;
  }
  void TearDown() override {
    pOneWireWindowFields = nullptr;
    port_.reset();
    tmex::resetLibraryForTests();
  }

  std::vector<ScriptedCall> callsTo(EntryPoint entry) const {
    std::vector<ScriptedCall> found;
    for (const auto& call : port_->calls()) {
      if (call.entry == entry) found.push_back(call);
    }
    return found;
  }

  // (session, byte) of every TMTouchByte call so far.
  std::vector<SessionAndByte> touchByteCalls() const {
    std::vector<SessionAndByte> found;
    for (const auto& call : callsTo(EntryPoint::TouchByte)) {
      found.emplace_back(call.session, call.args.at(0));
    }
    return found;
  }

  ScopedVirtualClock clock_;
  std::optional<ScriptedPort> port_;
  OneWireWindowFields state_;
};

// With an open session of the scripted port type in the window fields.
class ScriptedSessionTest : public DriverLibraryTest {
 protected:
  void SetUp() override {
    DriverLibraryTest::SetUp();
    state_.liSessHdl = TMExtendedStartSession(1, ScriptedPort::kPortType, nullptr);
    ASSERT_GT(state_.liSessHdl, 0);
    port_->clearCalls();
  }

  void pushTouchBytes(std::initializer_list<std::int32_t> answers) {
    for (const std::int32_t answer : answers) port_->push(EntryPoint::TouchByte, answer);
  }
};

}  // namespace qtm614::onewire_test
