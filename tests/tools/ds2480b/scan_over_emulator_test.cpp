// The bus scanner through a DS2480B adapter: in this process against the emulator library, and as
// two programs, the scanner and the emulator, talking over a pseudo-terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "platform/tmex/adapters/ds2480b/ds2480b_bus_master.h"
#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/registry.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/testing/library_reset.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/ds2480b/test_buses.h"
#include "tools/ds2480b-emulator/network_bus.h"
#include "tools/ds2480b-emulator/pty_emulator.h"
#include "tools/ds2480b-emulator/shared_virtual_clock.h"
#include "tools/qtm614-scan/scan.h"

namespace qtm614::scan {
namespace {

// Runs scans and compares their exit status and text with what a direct scan of the same simulated
// network gives, or with fixed messages. scanNetwork does this in process: it sets up the library,
// bus and emulated adapter, scans, and tears them down in that order. For the separate programs,
// spawn starts the emulator, firstLine waits for the terminal name it prints, runScanner scans
// through the link, and waitExit collects the emulator after a signal. Both routes report through
// ScanResult, but runScanner folds error text into the normal output.
constexpr char kFolderPrefix[] = "qtm614-scan-ds2480b-";

struct ScanResult {
  int status;
  std::string out;
  std::string err;
};

// Direct alone bypasses the emulator. The last two values each change one thing on the adapter
// route: the state the adapter starts in, or the bus behind it.
enum class Path { Direct, Adapter, AdapterLeftInDataMode, AdapterReadingStuckHigh };

// A scan of simulated network `network`, straight (type 0) or through an emulated DS2480B at a
// device path (type 5), each on a fresh library and a fresh virtual clock. The adapter puts a
// stray 00h before the answers of its first `spoiledPasses` search passes.
ScanResult scanNetwork(std::int16_t network, Path path, unsigned spoiledPasses = 0) {
  tmex::resetLibraryForTests();
  SharedVirtualClock clock;
  std::ostringstream out;
  std::ostringstream err;
  // Stays -1 if the emulator cannot start, so a status check in the caller fails too.
  int status = -1;
  if (path == Path::Direct) {
    status = runScan(ScanTarget{0, network}, out, err);
  } else {
    // The network, buses and folder are declared before the adapter, so they are destroyed after
    // it and outlast its use of them.
    auto net = tmex::simulated::buildNetwork(network);
    emulator::NetworkBus bus(*net);
    emulator::StuckHighBus stuckHigh(bus);
    const testing::TempFolder folder(kFolderPrefix);
    emulator::PtyEmulatorOptions options;
    options.linkPath = folder.file("tty");
    if (path == Path::AdapterLeftInDataMode) {
      options.start = emulator::StartState::DataModeWithAccelerator;
    }
    // The cast gives both branches one base type. The result is a reference to one of the two
    // existing buses, not a copy.
    emulator::EmulatedBus& line = path == Path::AdapterReadingStuckHigh
                                      ? static_cast<emulator::EmulatedBus&>(stuckHigh)
                                      : bus;
    std::string error;
    auto adapter = emulator::PtyEmulator::start(line, options, &error);
    // An ASSERT macro returns without a value and so cannot be used in a function that returns a
    // ScanResult; the null case is handled by the test below.
    EXPECT_NE(adapter, nullptr) << error;
    if (adapter) {
      adapter->spoilSearchAnswers(0x00, spoiledPasses);
      ds2480b::Ds2480bSettings settings;
      settings.answerTimeout = std::chrono::milliseconds(1000);
      tmex::registerBusMasterType(tmex::kDs2480bPortType, ds2480b::ds2480bFactory(settings));
      status = scanMain({"5", options.linkPath}, out, err);
      // The library is reset while the emulator still runs, before its end of the line goes away.
      // The reset further down also covers the direct route.
      tmex::resetLibraryForTests();
    }
    adapter.reset();
  }
  tmex::resetLibraryForTests();
  return {status, out.str(), err.str()};
}

TEST(ScanThroughDs2480b, ListsTheSameChipsAsTheSimulatedAdapter) {
  for (const std::int16_t network : {1, 2, 6}) {
    const ScanResult direct = scanNetwork(network, Path::Direct);
    const ScanResult adapter = scanNetwork(network, Path::Adapter);
    EXPECT_EQ(adapter.status, kExitOk) << "network " << network << ": " << adapter.err;
    EXPECT_EQ(adapter.out, direct.out) << "network " << network;
    EXPECT_EQ(adapter.err, "");
  }
  // Equal output alone would also pass if both routes missed the same chip, so the three ROM ids
  // of network 2 are looked for by value.
  const ScanResult three = scanNetwork(2, Path::Adapter);
  for (const tmex::RomId rom : {tmex::simulated::kNetwork2ChipA, tmex::simulated::kNetwork2ChipB,
                                tmex::simulated::kNetwork2ChipC}) {
    EXPECT_NE(three.out.find(tmex::romToHex(rom)), std::string::npos) << three.out;
  }
}

TEST(ScanThroughDs2480b, FindsTheChipsWhereAnotherProgramLeftTheAdapterInDataMode) {
  for (const std::int16_t network : {1, 2}) {
    const ScanResult direct = scanNetwork(network, Path::Direct);
    const ScanResult adapter = scanNetwork(network, Path::AdapterLeftInDataMode);
    EXPECT_EQ(adapter.status, kExitOk) << "network " << network << ": " << adapter.err;
    EXPECT_EQ(adapter.out, direct.out) << "network " << network;
    EXPECT_EQ(adapter.err, "");
  }
}

TEST(ScanThroughDs2480b, AnEchoThatCannotBeRightIsAnAdapterFailure) {
  // Search ROM (F0h) comes back as FFh: not an empty bus but an adapter that does not work.
  const ScanResult scan = scanNetwork(1, Path::AdapterReadingStuckHigh);
  EXPECT_EQ(scan.status, kExitFailed);
  EXPECT_EQ(scan.out, "");
  EXPECT_NE(scan.err.find("search failed, error " + std::to_string(tmex::kAdapterFailure)),
            std::string::npos)
      << scan.err;
}

TEST(ScanThroughDs2480b, ASpoiledSearchAnswerIsTriedAgainNeverAnEmptyBus) {
  const ScanResult direct = scanNetwork(1, Path::Direct);
  const ScanResult once = scanNetwork(1, Path::Adapter, 1);
  EXPECT_EQ(once.status, kExitOk) << once.err;
  EXPECT_EQ(once.out, direct.out);
  // One spoiled pass is recovered from within a single scan. With 1000 the scan is expected to
  // give up first, and it must then print no chip list, not even an empty one.
  const ScanResult always = scanNetwork(1, Path::Adapter, 1000);
  EXPECT_EQ(always.status, kExitFailed);
  EXPECT_EQ(always.out, "");
  EXPECT_NE(always.err.find("search failed, error " + std::to_string(tmex::kAdapterFailure) +
                            " (adapter communication failure: "),
            std::string::npos)
      << always.err;
}

TEST(ScanThroughDs2480b, TakesADevicePathForType5Only) {
  const ParsedArguments path = parseArguments({"5", "/dev/ttyUSB0"});
  ASSERT_TRUE(path.target.has_value());
  EXPECT_EQ(path.target->portType, 5);
  EXPECT_EQ(path.target->portNum, kPathPortNum);
  EXPECT_EQ(path.target->devicePath, "/dev/ttyUSB0");
  const ParsedArguments number = parseArguments({"5", "33"});
  ASSERT_TRUE(number.target.has_value());
  EXPECT_EQ(number.target->portNum, 33);
  EXPECT_EQ(number.target->devicePath, "");
  // Port type 0 takes no path, so parsing yields no target at all.
  EXPECT_FALSE(parseArguments({"0", "/dev/ttyUSB0"}).target.has_value());
}

// A program started with its standard output on a pipe.
struct Child {
  // The -1 defaults mean that nothing was started. The caller closes `out` and reaps `pid`.
  pid_t pid = -1;
  int out = -1;
};

// argv[0] must be a path, since execv does not search PATH. The parent closes its copy of the
// write end so that firstLine sees end of file once the child is gone. If the program cannot be
// run, the child exits with 127.
Child spawn(const std::vector<std::string>& argv) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  return {pid, pipeFds[0]};
}

// The first line the child writes, waiting at most two seconds.
std::string firstLine(const Child& child) {
  // Reads one byte at a time so that nothing after the newline is consumed. On a timeout or end of
  // file it returns what has come so far, possibly an empty string.
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd entry{child.out, POLLIN, 0};
    // Short waits of 50 ms let the loop check the deadline again; an interrupted poll is simply
    // repeated.
    if (::poll(&entry, 1, 50) <= 0) continue;
    char c = 0;
    if (::read(child.out, &c, 1) != 1) break;
    if (c == '\n') return line;
    line += c;
  }
  return line;
}

// Blocks until the child ends. A death by signal is reported as 128 plus its number, so SIGTERM
// (15) gives 143 and cannot be mistaken for a clean exit with 0.
int waitExit(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

ScanResult runScanner(const std::string& path) {
  // The command goes through a shell, so the path must contain no single quote. Standard error is
  // merged into `out`, and `err` stays empty.
  const std::string command = std::string(QTM614_SCAN_PROGRAM) + " 5 '" + path + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ScanResult result{-1, "", ""};
  if (pipe == nullptr) return result;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) result.out += buffer.data();
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(ScanThroughDs2480b, ScannerAndEmulatorPrograms) {
  struct Case {
    const char* network;
    const char* start;
    int status;
    std::string output;  // with the link's path in place of @
    bool whole;          // false: the output starts with it (a temperature follows)
  };
  const std::string port1Chip = tmex::romToHex(tmex::simulated::kPort1Chip) + "  DS18B20  ";
  const Case cases[] = {
      {"3", "power-up", kExitOk, "No chips found on @.\n", true},
      {"9", "power-up", kExitFailed, "qtm614-scan: @: the 1-Wire bus is shorted\n", true},
      {"1", "data-accelerator", kExitOk, port1Chip, false},
  };
  for (const Case& c : cases) {
    const testing::TempFolder folder(kFolderPrefix);
    const std::string link = folder.file("ttyDS2480B");
    const Child emulator = spawn(
        {QTM614_EMULATOR_PROGRAM, "--network", c.network, "--link", link, "--start", c.start});
    // Must stop the test here: a pid of -1 passed to kill below would signal every process this
    // user may signal.
    ASSERT_GT(emulator.pid, 0);
    const std::string slave = firstLine(emulator);
    EXPECT_EQ(slave.rfind("/dev/pts/", 0), 0u) << slave;
    // readlink adds no terminator; the zeroed buffer and the size less one leave a zero at the
    // end.
    char target[256] = {};
    EXPECT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), slave);

    const ScanResult scan = runScanner(link);
    std::string expected = c.output;
    // The chip line contains no @, so it is left as it is.
    if (const auto at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, link);
    EXPECT_EQ(scan.status, c.status) << "network " << c.network;
    if (c.whole) {
      EXPECT_EQ(scan.out, expected) << "network " << c.network;
    } else {
      EXPECT_EQ(scan.out.rfind(expected, 0), 0u) << "network " << c.network << ": " << scan.out;
    }

    ::kill(emulator.pid, SIGTERM);
    // An exit code of 0 shows that the emulator handled SIGTERM and ended by itself. Waiting for
    // it also ensures that its cleanup is over before the link is checked.
    EXPECT_EQ(waitExit(emulator.pid), 0);
    ::close(emulator.out);
    struct stat gone {};
    // lstat looks at the link itself; stat would also fail on a link left behind whose terminal is
    // gone.
    EXPECT_NE(::lstat(link.c_str(), &gone), 0) << "the link is removed on exit";
  }
  const ScanResult missing = runScanner("/nonexistent/ttyDS2480B");
  EXPECT_EQ(missing.status, kExitFailed);
  EXPECT_NE(missing.out.find("cannot open /nonexistent/ttyDS2480B: no such device: is the adapter "
                             "plugged in? `ls -l /dev/serial/by-id/` lists the adapters plugged "
                             "in (" +
                             std::string(std::strerror(ENOENT)) + ")"),
            std::string::npos)
      << missing.out;
}

}  // namespace
}  // namespace qtm614::scan
