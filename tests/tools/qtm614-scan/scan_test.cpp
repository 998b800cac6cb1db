// The bus scanner: its logic on the virtual clock, and the program itself where it needs no wait.

#include "tools/qtm614-scan/scan.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock/virtual_clock.h"
#include "platform/tmex/registry.h"
#include "platform/tmex/testing/library_reset.h"

namespace qtm614::scan {
namespace {

class ScanTool : public ::testing::Test {
 protected:
  void SetUp() override { tmex::resetLibraryForTests(); }
  void TearDown() override { tmex::resetLibraryForTests(); }
  ScopedVirtualClock clock_;
};

TEST_F(ScanTool, ListsTheSimulatedNetworks) {
  struct Case {
    std::int16_t network;
    int status;
    const char* out;
    const char* err;
    std::uint64_t waitedMs;  // one conversion for all thermometers, when it got that far
  };
  const Case cases[] = {
      {1, kExitOk, "B1017A3C12646128  DS18B20  20.2500 C\n", "", 800},
      {2, kExitOk,
       "EC000803B54E1710  DS18S20  25.5000 C\n"
       "A10000A4C1D70228  DS18B20  22.9375 C\n"
       "0F0000A4C19E3128  DS18B20  19.0000 C\n",
       "", 800},
      {3, kExitOk, "No chips found on port 3 of type 0.\n", "", 0},
      {4, kExitFailed,
       "B1017A3C12646128  DS18B20  (temperature not read: bus shorted during Convert T)\n", "", 0},
      {6, kExitOk, "8000000B77F5A328  DS18B20  21.5000 C\n", "", 800},
      {9, kExitFailed, "", "qtm614-scan: port 9 of type 0: the 1-Wire bus is shorted\n", 0},
  };
  for (const Case& c : cases) {
    tmex::resetLibraryForTests();
    const std::uint64_t before = clock_->sleptMs();
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runScan(ScanTarget{0, c.network}, out, err), c.status) << "network " << c.network;
    EXPECT_EQ(out.str(), c.out) << "network " << c.network;
    EXPECT_EQ(err.str(), c.err) << "network " << c.network;
    EXPECT_EQ(clock_->sleptMs() - before, c.waitedMs) << "network " << c.network;
  }
}

TEST_F(ScanTool, ReportsAPortThatCannotBeUsed) {
  struct Case {
    ScanTarget target;
    const char* err;
  };
  const Case cases[] = {
      {{0, 11},
       "qtm614-scan: port 11 of type 0 is not available (type 0 takes the network, 1 to 10)\n"},
      {{0, 0},
       "qtm614-scan: port 0 of type 0 is not available (type 0 takes the network, 1 to 10)\n"},
      {{3, 1}, "qtm614-scan: no driver for port type 3\n"},
      // The driver's own reason comes under the scanner's name.
      {{5, kPathPortNum, "/nonexistent/ttyX"},
       "qtm614-scan: cannot open /nonexistent/ttyX: No such file or directory\n"
       "qtm614-scan: /nonexistent/ttyX is not available\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runScan(c.target, out, err), kExitFailed);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), c.err);
  }
}

TEST_F(ScanTool, ParsesItsArguments) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::int16_t type;
    std::int16_t number;
    const char* error;
  };
  const Case cases[] = {
      {{"0", "2"}, true, 0, 2, ""},
      {{" 5", "$21"}, true, 5, 33, ""},
      {{"-1", "32767"}, true, -1, 32767, ""},
      {{"0"}, false, 0, 0, "expected TYPE and NUMBER"},
      {{}, false, 0, 0, "expected TYPE and NUMBER"},
      {{"0", "2", "3"}, false, 0, 0, "expected TYPE and NUMBER"},
      {{"zero", "2"}, false, 0, 0, "bad port type \"zero\""},
      {{"0", "2x"}, false, 0, 0, "bad port number \"2x\""},
      {{"0", "32768"}, false, 0, 0, "bad port number \"32768\""},
      {{"70000", "1"}, false, 0, 0, "bad port type \"70000\""},
  };
  for (const Case& c : cases) {
    const ParsedArguments p = parseArguments(c.args);
    ASSERT_EQ(p.target.has_value(), c.ok) << c.error;
    if (c.ok) {
      EXPECT_EQ(p.target->portType, c.type);
      EXPECT_EQ(p.target->portNum, c.number);
    } else {
      EXPECT_EQ(p.error, c.error);
    }
  }
}

TEST_F(ScanTool, NamesFamilies) {
  struct Case {
    std::uint8_t family;
    const char* name;
  };
  for (const Case& c :
       {Case{0x28, "DS18B20"}, Case{0x10, "DS18S20"}, Case{0x22, "DS1822"}, Case{0x3B, "DS1825"},
        Case{0x42, "DS28EA00"}, Case{0x01, "family 01h"}, Case{0xA5, "family A5h"}}) {
    EXPECT_EQ(familyName(c.family), c.name);
  }
}

TEST_F(ScanTool, UsageGoesToErrorsWithStatus2AndHelpToOutput) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(scanMain({"0"}, out, err), kExitUsage);
  EXPECT_EQ(
      err.str().rfind("qtm614-scan: expected TYPE and NUMBER\nusage: qtm614-scan TYPE NUMBER", 0),
      0U);
  EXPECT_EQ(out.str(), "");
  std::ostringstream helpOut;
  std::ostringstream helpErr;
  EXPECT_EQ(scanMain({"--help"}, helpOut, helpErr), kExitOk);
  EXPECT_EQ(helpOut.str().rfind("usage: qtm614-scan TYPE NUMBER", 0), 0U);
  EXPECT_EQ(helpErr.str(), "");
}

TEST_F(ScanTool, UsageNamesEveryBuiltInPortType) {
  const std::string usage = usageText();
  for (const tmex::AdapterDescriptor* a : tmex::builtInAdapters()) {
    const std::string line = std::to_string(a->portType) + "  " + std::string(a->name) + "\n" +
                             "              NUMBER: " + std::string(a->numbers) + "\n";
    EXPECT_NE(usage.find(line), std::string::npos) << line;
  }
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 100u) << line;
}

// The program itself, for the cases that do not wait for a conversion.
TEST(ScanProgram, ExitStatusAndOutput) {
  struct Case {
    const char* args;
    int status;
    const char* out;
  };
  const Case cases[] = {
      {"0 3", 0, "No chips found on port 3 of type 0.\n"},
      {"0 9", 1, ""},
      {"0 11", 1, ""},
      {"3 1", 1, ""},
      {"x 1", 2, ""},
      {"", 2, ""},
  };
  for (const Case& c : cases) {
    const std::string command = std::string(QTM614_SCAN_PROGRAM) + " " + c.args + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) out += buffer.data();
    const int raw = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(raw)) << c.args;
    EXPECT_EQ(WEXITSTATUS(raw), c.status) << c.args;
    EXPECT_EQ(out, c.out) << c.args;
  }
}

}  // namespace
}  // namespace qtm614::scan
