// The bus scanner on port type 20, against the model of the kernel's w1 netlink interface, whose
// masters run on the library's simulated networks; and the program on this machine's kernel.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/clock/virtual_clock.h"
#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/adapters/w1netlink/w1_system.h"
#include "platform/tmex/testing/library_reset.h"
#include "platform/tmex/testing/w1_kernel_model.h"
#include "tools/qtm614-scan/scan.h"

namespace qtm614::scan {
namespace {

// Runs the scanner in-process against a model of the kernel and compares its exit status and both
// output streams with the expected text. A test attaches masters to the model, calls scan, then
// reads out and err, which hold only the latest scan's text. The library is reset around each
// test, because the simulated networks behind the masters belong to it and not to the fixture. The
// last test leaves the model aside and starts the built program through a shell.
class ScanW1Netlink : public ::testing::Test {
 protected:
  void SetUp() override { tmex::resetLibraryForTests(); }
  void TearDown() override { tmex::resetLibraryForTests(); }
  // Master N on the library's simulated network N.
  void masters(std::initializer_list<std::uint32_t> ids) {
    for (const std::uint32_t id : ids) {
      // The pointer is dereferenced unchecked, so each id must name a network that the library
      // simulates.
      kernel.addMaster(id, *tmex::simulated::simulatedNetwork(static_cast<std::int16_t>(id)));
    }
  }
  int scan(std::vector<std::string> args) {
    out.str({});
    err.str({});
    return scanMain(args, out, err);
  }

  ScopedVirtualClock clock_;
  w1netlink::W1KernelModel kernel;
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(ScanW1Netlink, TypeAloneListsTheKernelsMasters) {
  masters({2, 1});
  EXPECT_EQ(scan({"20"}), kExitOk);
  EXPECT_EQ(out.str(),
            "20 1  /sys/bus/w1/devices/w1_bus_master1\n"
            "20 2  /sys/bus/w1/devices/w1_bus_master2\n");
  EXPECT_EQ(err.str(), "");

  // The newer model takes over from the fixture's, which still has its two masters. An empty list
  // is a success, unlike an interface that is missing.
  w1netlink::W1KernelModel none;
  EXPECT_EQ(scan({"20"}), kExitOk);
  EXPECT_EQ(out.str(), "No ports of type 20 found.\n");
}

TEST_F(ScanW1Netlink, ListsTheChipsOfAMasterWithTheirTemperatures) {
  masters({1, 2, 3, 4, 6, 9});
  struct Case {
    const char* master;
    int status;
    const char* out;
    const char* err;
  };
  // A chip that was found but not read is still listed on stdout, with a failing status; only a
  // bus that cannot be searched leaves stdout empty and writes to stderr. Ids are printed with the
  // family code last. Master 2's chips stand in search order, lowest bit first and 0 before 1:
  // family 10 has bit 3 clear where 28 has it set, then 02 has bit 0 clear where 31 has it set.
  const Case cases[] = {
      {"1", kExitOk, "B1017A3C12646128  DS18B20  20.2500 C\n", ""},
      {"2", kExitOk,
       "EC000803B54E1710  DS18S20  25.5000 C\n"
       "A10000A4C1D70228  DS18B20  22.9375 C\n"
       "0F0000A4C19E3128  DS18B20  19.0000 C\n",
       ""},
      {"3", kExitOk, "No chips found on port 3 of type 20.\n", ""},
      {"4", kExitFailed,
       "B1017A3C12646128  DS18B20  (temperature not read: bus shorted during Convert T)\n", ""},
      // No strong pull-up over netlink: the parasite-powered chip browns out and keeps its
      // power-on value, which passes the CRC but is no temperature.
      {"6", kExitFailed,
       "8000000B77F5A328  DS18B20  (temperature not read: the scratchpad holds the power-on "
       "value: the conversion did not run)\n",
       ""},
      {"9", kExitFailed, "", "qtm614-scan: port 9 of type 20: the 1-Wire bus is shorted\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scan({"20", c.master}), c.status) << "master " << c.master;
    EXPECT_EQ(out.str(), c.out) << "master " << c.master;
    EXPECT_EQ(err.str(), c.err) << "master " << c.master;
  }
}

TEST_F(ScanW1Netlink, SearchesWithTheKernelsSearchCommand) {
  masters({2});
  EXPECT_EQ(scan({"20", "2"}), kExitOk);
  std::size_t searches = 0;
  for (const auto& commands : kernel.masterCommands()) {
    for (const auto& c : commands) {
      searches += c.code == w1netlink::CommandCode::Search ? 1 : 0;
    }
  }
  // Three chips from one command: a search made pass by pass would need one for each chip.
  EXPECT_EQ(searches, 1u);
  EXPECT_EQ(kernel.attachedSlaves(2).size(), 3u);
}

TEST_F(ScanW1Netlink, AnotherUsersResetBeforeEachMessageChangesNothing) {
  // Every message carries its own addressing, also the Convert T after the level call.
  masters({1});
  // A bus reset deselects the chips, so a Convert T relying on an earlier message's addressing
  // would reach none, and the scratchpad would keep its power-on 85 C.
  kernel.beforeMasterCommand = [this](std::size_t) { kernel.otherPartyReset(1); };
  EXPECT_EQ(scan({"20", "1"}), kExitOk);
  EXPECT_EQ(out.str(), "B1017A3C12646128  DS18B20  20.2500 C\n") << "converted, not 85 C";
}

TEST_F(ScanW1Netlink, AMissingMasterNamesTheListedOnesInOrder) {
  // The kernel lists its masters newest first, as the model does.
  masters({1, 2});
  // Master 2 is added last, so the model lists 2, 1; the ascending order in the message is the
  // scanned code's work.
  EXPECT_EQ(scan({"20", "5"}), kExitFailed);
  EXPECT_EQ(err.str().substr(0, err.str().find('\n')),
            "qtm614-scan: no w1 bus master 5: the kernel lists 1, 2");
}

TEST_F(ScanW1Netlink, WhyTheInterfaceCannotBeUsed) {
  masters({1});
  EXPECT_EQ(scan({"20", "5"}), kExitFailed);
  EXPECT_EQ(
      err.str(),
      "qtm614-scan: no w1 bus master 5: the kernel lists 1\n"
      "qtm614-scan: port 5 of type 20 is not available (type 20 takes the kernel's master id, "
      "N of /sys/bus/w1/devices/w1_bus_masterN)\n");

  // Master 1 stays attached, so the failures below come from the connector table alone.
  kernel.connectors = {"Name            ID\ncn_proc         1:1\n", 0};
  const std::string reason =
      "the kernel's 1-Wire driver is not loaded: `sudo modprobe wire` loads it (the kernel offers "
      "no w1 netlink interface: /proc/net/connector has no \"w1 3:1\" line; the kernel needs "
      "CONFIG_W1, CONFIG_CONNECTOR and CONFIG_W1_CON)";
  EXPECT_EQ(scan({"20"}), kExitFailed);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "qtm614-scan: cannot list the ports of type 20: " + reason + "\n");
  EXPECT_EQ(scan({"20", "1"}), kExitFailed);
  EXPECT_EQ(err.str().substr(0, err.str().find('\n')), "qtm614-scan: " + reason);
}

// The program itself on this machine's kernel, which has no w1 subsystem here.
TEST(ScanW1NetlinkProgram, WithoutTheKernelsW1Subsystem) {
  std::ifstream table("/proc/net/connector");
  std::stringstream text;
  // If the table cannot be opened, this adds nothing and the text stays empty.
  text << table.rdbuf();
  if (w1netlink::connectorTableListsW1(text.str())) GTEST_SKIP() << "this kernel has w1";
  for (const char* args : {" 20", " 20 1"}) {
    // popen reads only stdout, so stderr is merged into it to catch the messages.
    const std::string command = std::string(QTM614_SCAN_PROGRAM) + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
    const int raw = pclose(pipe);
    // The exit status has a meaning only if the process ended by itself, not by a signal.
    ASSERT_TRUE(WIFEXITED(raw)) << args;
    EXPECT_EQ(WEXITSTATUS(raw), kExitFailed) << args;
    EXPECT_NE(output.find("qtm614-scan: "), std::string::npos) << output;
    EXPECT_NE(output.find("CONFIG_W1"), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace qtm614::scan
