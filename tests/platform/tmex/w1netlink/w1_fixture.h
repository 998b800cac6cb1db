#pragma once
// Tests of port type 20 through the entry points, against the model of the kernel on a virtual
// clock. Master N runs on a fresh simulated network N.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/adapters/w1netlink/bus_commands.h"
#include "platform/tmex/diagnostics.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/testing/w1_kernel_model.h"
#include "tests/platform/tmex/library_fixture.h"

namespace qtm614::w1netlink {

// Commands in failure messages: the code and the bytes in hexadecimal.
inline void PrintTo(const Command& c, std::ostream* out) {
  *out << "cmd " << static_cast<int>(c.code) << " [";
  for (std::size_t i = 0; i < c.data.size(); ++i) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    *out << (i == 0 ? "" : " ") << kDigits[c.data[i] >> 4] << kDigits[c.data[i] & 0xF];
  }
  *out << "]";
}

}  // namespace qtm614::w1netlink

namespace qtm614::w1netlink::testing {

using Bytes = std::vector<std::uint8_t>;
using Commands = std::vector<Command>;

inline Command reset() { return {CommandCode::Reset, {}}; }
inline Command touch(Bytes bytes) { return {CommandCode::Touch, std::move(bytes)}; }

class W1Test : public tmex::testing::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    tmex::setDiagnosticSink(
        [this](const tmex::Diagnostic& d) { diagnostics.emplace_back(d.text); });
  }
  void TearDown() override {
    tmex::setDiagnosticSink({});
    EXPECT_EQ(model.droppedRequests(), expectedDrops) << "every request of ours was well-formed";
    LibraryTest::TearDown();
    EXPECT_EQ(model.openTransports(), 0u) << "every session let go of its socket";
  }

  tmex::simulated::SimulatedNetwork& network(std::uint32_t master) {
    auto& net = networks_[master];
    if (!net) {
      net = tmex::simulated::buildNetwork(static_cast<std::int16_t>(master));
      model.addMaster(master, *net);
    }
    return *net;
  }
  // A session on master N (network N), not yet set up.
  std::int32_t start(std::uint32_t master) {
    network(master);
    const std::int32_t h = TMExtendedStartSession(static_cast<std::int16_t>(master),
                                                  tmex::kW1NetlinkPortType, nullptr);
    EXPECT_GT(h, 0) << "master " << master;
    return h;
  }
  // The commands of the MASTER_CMD messages sent since the last call.
  std::vector<Commands> messages() {
    const std::vector<Commands> all = model.masterCommands();
    std::vector<Commands> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
    seen_ = all.size();
    return fresh;
  }

  W1KernelModel model;
  std::vector<std::string> diagnostics;
  std::size_t expectedDrops = 0;  // requests a test malformed on purpose

 private:
  std::map<std::uint32_t, std::unique_ptr<tmex::simulated::SimulatedNetwork>> networks_;
  std::size_t seen_ = 0;
};

}  // namespace qtm614::w1netlink::testing
