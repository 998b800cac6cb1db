// Port types registered at run time, path bindings, and how the core uses an adapter's optional
// parts: the accelerated search, the vanished hook, missing pull-up support.

#include "platform/tmex/registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "platform/tmex/adapters/simulated/simulated_bus_master.h"
#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/network_search.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/serial_path.h"
#include "platform/tmex/testing/scripted_port.h"
#include "tests/platform/tmex/library_fixture.h"

namespace qtm614::tmex {
namespace {

// Tests put their own adapters under this number, open sessions on it through the entry points,
// and compare what the caller gets with what the adapter was asked. It must stay out of the
// built-in table: once unregistered, a session start on it has to answer kNoDriver.
constexpr std::int16_t kTestType = 77;

// The simulated adapter with a search accelerator that works the way the DS2480B's does.
class AcceleratedMaster : public simulated::SimulatedBusMaster {
 public:
  // Both arguments are held by reference, so they must outlive every call to searchPass.
  AcceleratedMaster(simulated::SimulatedNetwork& net, int& passes)
      : SimulatedBusMaster(net), net_(net), passes_(passes) {}

  // One pass walks all 64 ROM bits and singles out one chip. Each bit takes two read slots, the
  // bit and its complement, then one write slot with the chosen direction. Bit n of directions
  // counts only where chips disagree. If they disagree at bit 3 and directions has 0x8 set,
  // conflicts and path both gain 0x8 and the chips with a 1 there stay in.
  std::optional<SearchPassAnswer> searchPass(std::uint8_t romCommand,
                                             std::uint64_t directions) override {
    // Counted before the reset, so a pass that finds no chip counts too.
    ++passes_;
    SearchPassAnswer a;
    a.reset = reset();
    // Without plain presence the search command is not sent, and the answer carries the reset
    // result alone.
    if (a.reset != ResetResult::Presence) return a;
    net_.bus.touchByte(romCommand, false);
    bool lost = false;
    for (int n = 0; n < 64; ++n) {
      const bool first = net_.bus.slot(true, false).value;
      const bool second = net_.bus.slot(true, false).value;
      bool direction = false;
      // Two ones mean that no chip is left to answer. From there on every bit is marked as a
      // conflict and taken as 1, whatever the later slots read.
      if (lost || (first && second)) {
        lost = true;
        direction = true;
        a.conflicts |= std::uint64_t{1} << n;
      } else if (first == second) {
        // Both slots read 0 here, since two ones were caught above: chips with 0 and chips with 1
        // are both present.
        a.conflicts |= std::uint64_t{1} << n;
        direction = ((directions >> n) & 1U) != 0;
      } else {
        // The slots differ, so all remaining chips share this bit and directions is not consulted.
        direction = first;
      }
      // Chips whose bit differs from the written one drop out until the next reset, so this must
      // come before the next pair of reads.
      net_.bus.slot(direction, false);
      if (direction) a.path |= std::uint64_t{1} << n;
    }
    return a;
  }

 private:
  simulated::SimulatedNetwork& net_;
  int& passes_;
};

// An adapter whose every answer the test chooses, with a count of calls.
class FakeMaster : public BusMaster {
 public:
  // Lives in the fixture and is shared by reference, so a test can change the answers while a
  // session is open and still read the count after the adapter has gone.
  struct Script {
    Outcome detect = Outcome::Ok;
    ResetResult reset = ResetResult::NoPresence;
    Outcome pullUp = Outcome::Ok;
    // With this set, a reset that answers AdapterFailure also makes the adapter report itself
    // vanished.
    bool vanishOnFailure = false;
    int calls = 0;
    // Written by the factory in registerFake, not by the adapter.
    std::string lastPath;
  };
  explicit FakeMaster(Script& s) : s_(s) {}
  // The comma expression counts the call first and then yields the scripted answer; the methods
  // below do the same.
  Outcome detect() override { return ++s_.calls, s_.detect; }
  ResetResult reset() override {
    ++s_.calls;
    // Nothing sets gone_ back, so this adapter object stays vanished even if the script later
    // answers Presence.
    if (s_.reset == ResetResult::AdapterFailure && s_.vanishOnFailure) gone_ = true;
    return s_.reset;
  }
  BitAnswer touchBit(bool bit, bool) override { return ++s_.calls, BitAnswer{Outcome::Ok, bit}; }
  ByteAnswer touchByte(std::uint8_t b, bool) override {
    return ++s_.calls, ByteAnswer{Outcome::Ok, b};
  }
  Outcome strongPullUpNow() override { return ++s_.calls, s_.pullUp; }
  Outcome endStrongPullUp() override { return ++s_.calls, Outcome::Ok; }
  // Not counted, so the core may ask as often as it likes without disturbing a test that compares
  // calls.
  bool vanished() const override { return gone_; }

 private:
  Script& s_;
  bool gone_ = false;
};

class TmexRegistry : public testing::LibraryTest {
 protected:
  // Unregistering also ends the sessions of the type, while script_, which their adapters refer
  // to, still exists. It runs as well after tests that never registered the type.
  void TearDown() override {
    unregisterPortType(kTestType);
    LibraryTest::TearDown();
  }
  FakeMaster::Script script_;
  // Each adapter made here works on the same script_. The path rule passed last is what gives the
  // type device paths; without it devicePathFor answers an empty string.
  void registerFake() {
    registerBusMasterType(
        kTestType,
        [this](const PortRequest& r) {
          script_.lastPath = r.devicePath;
          return BusMasterOpening{std::make_unique<FakeMaster>(script_), 0};
        },
        &standardSerialPath);
  }
};

TEST_F(TmexRegistry, AcceleratedSearchFindsTheSameChipsAndVerifiesRoms) {
  auto net = simulated::buildNetwork(2);
  int passes = 0;
  registerBusMasterType(kTestType, [&](const PortRequest&) {
    return BusMasterOpening{std::make_unique<AcceleratedMaster>(*net, passes), 0};
  });
  const std::int32_t t = TMExtendedStartSession(1, kTestType, nullptr);
  ASSERT_EQ(TMSetup(t), 1);
  const SearchOutcome s = searchNetwork(t);
  EXPECT_EQ(s.status, 1);
  EXPECT_EQ(std::set<RomId>(s.roms.begin(), s.roms.end()),
            (std::set<RomId>{simulated::kNetwork2ChipA, simulated::kNetwork2ChipB,
                             simulated::kNetwork2ChipC}));
  EXPECT_EQ(s.roms.size(), 3U);
  // Each pass yields one chip, so three chips take three passes.
  EXPECT_EQ(passes, 3);
  // Strong access on this adapter checks a ROM with a single pass. Chip B is on network 2 and
  // answers 1; the other is not and answers 0. That brings the count from 3 to 5.
  for (const auto& [rom, expected] :
       {std::pair{simulated::kNetwork2ChipB, 1}, std::pair{simulated::kPort1Chip, 0}}) {
    loadRom(t, rom);
    EXPECT_EQ(TMStrongAccess(t, nullptr), expected) << romToHex(rom);
  }
  EXPECT_EQ(passes, 5);
}

TEST_F(TmexRegistry, AVanishedAdapterIsNotCalledAgain) {
  script_.reset = ResetResult::AdapterFailure;
  script_.vanishOnFailure = true;
  registerFake();
  const std::int32_t h = TMExtendedStartSession(1, kTestType, nullptr);
  EXPECT_EQ(TMSetup(h), -12);
  // Setup has met the failing reset by now, so the adapter is already marked as vanished. The
  // calls below must get their -12 without reaching it.
  const int callsSoFar = script_.calls;
  EXPECT_EQ(TMAccess(h, nullptr), -12);
  EXPECT_EQ(TMStrongAccess(h, nullptr), -12);
  EXPECT_EQ(TMTouchByte(h, 0xFF), -12);
  EXPECT_EQ(TMOneWireLevel(h, 0, 1, 0), -12);
  EXPECT_EQ(searchNetwork(h).status, -12);
  EXPECT_EQ(script_.calls, callsSoFar);
  EXPECT_EQ(TMEndSession(h), 1);
}

TEST_F(TmexRegistry, AFailureThatIsNotAVanishingIsRetried) {
  // vanishOnFailure stays false, so the same -12 is not final: the next access asks the adapter
  // again and sees the changed answer.
  script_.reset = ResetResult::AdapterFailure;
  registerFake();
  const std::int32_t h = TMExtendedStartSession(1, kTestType, nullptr);
  EXPECT_EQ(TMSetup(h), -12);
  EXPECT_EQ(TMAccess(h, nullptr), -12);
  script_.reset = ResetResult::Presence;
  EXPECT_EQ(TMAccess(h, nullptr), 1);
}

TEST_F(TmexRegistry, SetupAndAccessFollowTheAdapter) {
  struct Case {
    Outcome detect;
    ResetResult reset;
    std::int16_t setup;
    std::int16_t access;
  };
  // An empty bus still sets up with 1, and only the access tells that nobody is there. In the last
  // row detection decides: the reset would report presence, yet setup answers 0 and access -12.
  const Case cases[] = {
      {Outcome::Ok, ResetResult::Presence, 1, 1},
      {Outcome::Ok, ResetResult::AlarmPresence, 1, 1},
      {Outcome::Ok, ResetResult::NoPresence, 1, 0},
      {Outcome::Ok, ResetResult::Short, 2, 0},
      {Outcome::AdapterFailure, ResetResult::Presence, 0, -12},
  };
  registerFake();
  for (const Case& c : cases) {
    script_.detect = c.detect;
    script_.reset = c.reset;
    // A new session per case, so that none leans on the detection done for the one before.
    const std::int32_t h = TMExtendedStartSession(1, kTestType, nullptr);
    EXPECT_EQ(TMSetup(h), c.setup);
    EXPECT_EQ(TMAccess(h, nullptr), c.access);
  }
}

TEST_F(TmexRegistry, TrafficBeforeSetupDetectsFirst) {
  script_.reset = ResetResult::Presence;
  registerFake();
  const std::int32_t h = TMExtendedStartSession(1, kTestType, nullptr);
  // Changed only after the session has started, so the -12 comes from the detection that the first
  // byte sets off. The failure is not remembered: the second byte detects again and gets its echo.
  script_.detect = Outcome::AdapterFailure;
  EXPECT_EQ(TMTouchByte(h, 0x33), -12);
  script_.detect = Outcome::Ok;
  EXPECT_EQ(TMTouchByte(h, 0x33), 0x33);
}

TEST_F(TmexRegistry, AdapterWithoutPullUpOrBreakAnswersMinus3) {
  script_.pullUp = Outcome::NotSupported;
  registerFake();
  const std::int32_t h = TMExtendedStartSession(1, kTestType, nullptr);
  EXPECT_EQ(TMOneWireLevel(h, 0, 1, 0), -3);
  EXPECT_EQ(TMOneWireLevel(h, 0, 2, 0), -3);  // breakNow is not offered
  // A read needs nothing from the adapter's pull-up, and the refused sets have left the level at
  // normal, 0.
  EXPECT_EQ(TMOneWireLevel(h, 1, 0, 0), 0);
}

// With no adapter, the second member of the opening is returned unchanged in place of a session
// handle, whether it is 0 or negative.
TEST_F(TmexRegistry, FactoryFailureIsTheSessionStartAnswer) {
  for (const std::int32_t failure : {0, -7}) {
    registerBusMasterType(kTestType, [&](const PortRequest&) {
      return BusMasterOpening{nullptr, failure};
    });
    EXPECT_EQ(TMExtendedStartSession(1, kTestType, nullptr), failure);
  }
}

TEST_F(TmexRegistry, StandardSerialPaths) {
  struct Case {
    std::int16_t portNum;
    const char* path;
  };
  // Three blocks of 32 ports, each numbered from 0: port 33 is the first of the second block, 64
  // its last (64 - 33 = 31). Outside 1-96 the path is empty.
  for (const Case& c : {Case{1, "/dev/ttyS0"}, Case{32, "/dev/ttyS31"}, Case{33, "/dev/ttyUSB0"},
                        Case{64, "/dev/ttyUSB31"}, Case{65, "/dev/ttyACM0"},
                        Case{96, "/dev/ttyACM31"}, Case{0, ""}, Case{97, ""}, Case{-3, ""}}) {
    EXPECT_EQ(standardSerialPath(c.portNum), c.path) << c.portNum;
  }
}

TEST_F(TmexRegistry, BoundPathsReachTheFactory) {
  registerFake();
  TMExtendedStartSession(2, kTestType, nullptr);
  EXPECT_EQ(script_.lastPath, "/dev/ttyS1");
  bindPortPath(kTestType, 2, "/dev/pts/17");
  TMExtendedStartSession(2, kTestType, nullptr);
  EXPECT_EQ(script_.lastPath, "/dev/pts/17");
  EXPECT_EQ(devicePathFor(kTestType, 3), "/dev/ttyS2");
  EXPECT_EQ(devicePathFor(kSimulatedPortType, 2), "");
  // An empty path removes the binding, and the type's own rule applies again.
  bindPortPath(kTestType, 2, "");
  EXPECT_EQ(devicePathFor(kTestType, 2), "/dev/ttyS1");
  bindPortPath(kTestType, 4, "/tmp/x");
  resetLibraryForTests();
  // The reset drops the binding of port 4 but not the type's path rule, which still answers.
  EXPECT_EQ(devicePathFor(kTestType, 4), "/dev/ttyS3");
}

TEST_F(TmexRegistry, OnlyTypesWithAPathRuleGiveDevicePaths) {
  ScriptedPort scripted;
  // Registered without a path rule. No session is started, so the empty opening is never used.
  registerBusMasterType(kTestType, [](const PortRequest&) { return BusMasterOpening{}; });
  struct Case {
    std::int16_t portType;
    const char* path;
  };
  for (const Case& c : {Case{kDs2480bPortType, "/dev/ttyS0"}, Case{kSimulatedPortType, ""},
                        Case{ScriptedPort::kPortType, ""}, Case{kTestType, ""}, Case{3, ""}}) {
    EXPECT_EQ(devicePathFor(c.portType, 1), c.path) << c.portType;
  }
}

TEST_F(TmexRegistry, TheTableHoldsOneDescriptorPerPortTypeInOrder) {
  const auto adapters = builtInAdapters();
  ASSERT_GE(adapters.size(), 2U);
  std::set<std::int16_t> types;
  for (std::size_t i = 0; i < adapters.size(); ++i) {
    const AdapterDescriptor& a = *adapters[i];
    EXPECT_TRUE(types.insert(a.portType).second) << a.portType;
    if (i > 0) {
      // Strictly ascending.
      EXPECT_LT(adapters[i - 1]->portType, a.portType);
    }
    // Exactly one of the two factories is set: an adapter offers either a bus master or a whole
    // port.
    EXPECT_NE(static_cast<bool>(a.busMaster), static_cast<bool>(a.port)) << a.name;
    EXPECT_FALSE(a.name.empty());
    EXPECT_FALSE(a.numbers.empty());
    // Compares addresses: the lookup must give the table's own entry, not a copy.
    EXPECT_EQ(findAdapter(a.portType), &a);
    EXPECT_TRUE(findPortType(a.portType)) << a.name;
  }
  EXPECT_EQ(findAdapter(3), nullptr);
  EXPECT_TRUE(types.contains(kSimulatedPortType) && types.contains(kDs2480bPortType));
}

TEST_F(TmexRegistry, UnregisteringEndsSessionsAndPutsTheBuiltInBack) {
  int passes = 0;
  // The empty network 3 stands in for port 1, whose built-in network has one chip, so the search
  // results tell which of the two is in force.
  auto net = simulated::buildNetwork(3);
  registerBusMasterType(kSimulatedPortType, [&](const PortRequest&) {
    return BusMasterOpening{std::make_unique<AcceleratedMaster>(*net, passes), 0};
  });
  const std::int32_t replaced = TMExtendedStartSession(1, kSimulatedPortType, nullptr);
  EXPECT_EQ(searchNetwork(replaced).status, 0);  // the empty bus of the replacement
  unregisterPortType(kSimulatedPortType);
  // The old session does not move over to the built-in adapter; its handle becomes invalid.
  EXPECT_EQ(TMSetup(replaced), kInvalidSession);
  const std::int32_t builtIn = TMExtendedStartSession(1, kSimulatedPortType, nullptr);
  EXPECT_EQ(searchNetwork(builtIn).roms.size(), 1U);

  registerFake();
  const std::int32_t h = TMExtendedStartSession(1, kTestType, nullptr);
  unregisterPortType(kTestType);
  EXPECT_EQ(TMSetup(h), kInvalidSession);
  // This type has no built-in to fall back on, so a new start finds no driver.
  EXPECT_EQ(TMExtendedStartSession(1, kTestType, nullptr), kNoDriver);
}

}  // namespace
}  // namespace qtm614::tmex
