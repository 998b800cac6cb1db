// The logger as a program: SIGINT and SIGTERM end it cleanly, a file-size limit that falls in the
// middle of a line and a full device leave whole lines only and a clear error while the logger
// goes on, two loggers append to one file line by line, kill -9 never leaves half a line. These
// wait in real time, each with a deadline.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/qtm614-log/csv_test_support.h"

namespace qtm614::logger {
namespace {

using ::qtm614::testing::readFile;
using ::qtm614::testing::TempFolder;
using testing::csvLines;
using Clock = std::chrono::steady_clock;

// Starts the logger program as a child process, steers it with signals and judges it by its exit
// status, its stderr file and the CSV bytes it leaves. Logger owns the child from fork to waitpid;
// the tests poll the files through eventually, collect the status with wait and check the lines
// with expectWholeLines. The fixture gives a test its own folder, shared by the loggers that test
// starts. The deadline bounds a single eventually or wait, not a whole test.
constexpr auto kDeadline = std::chrono::seconds(20);

// A logger started with args (prefix: a command in front, as prlimit), stderr to a file.
class Logger {
 public:
  Logger(const std::vector<std::string>& args, const std::string& errPath,
         const std::vector<std::string>& prefix = {}) {
    std::vector<std::string> all = prefix;
    all.push_back(QTM614_LOG_PROGRAM);
    all.insert(all.end(), args.begin(), args.end());
    pid_ = fork();
    if (pid_ == 0) {
      // O_TRUNC drops what an earlier logger of the same test wrote, so messages read later are
      // this one's.
      const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(null, 1);
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      // The PATH search finds prlimit by its bare name.
      execvp(argv[0], argv.data());
      // Reached when exec fails: _exit skips the test process's exit handlers, and 127 matches no
      // code the tests expect.
      _exit(127);
    }
  }
  ~Logger() {
    // A test left early by an ASSERT must not leave a logger running. After reaping, the pid may
    // belong to another process, so it is not touched.
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  void signal(int sig) const { kill(pid_, sig); }
  bool running() {
    if (reaped_) return false;
    int status = 0;
    // WNOHANG gives 0 while the child runs. The kernel hands out a status once, so it is kept for
    // wait().
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      status_ = status;
      return false;
    }
    return true;
  }
  // The raw wait status, or -1 when it did not end before the deadline.
  int wait() {
    const auto until = Clock::now() + kDeadline;
    while (running() && Clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // -1 cannot pass for a clean exit: its low seven bits are all set, so WIFEXITED is false in
    // exitedWith.
    return reaped_ ? status_ : -1;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

// Waits (with the deadline) until the condition holds.
template <typename Condition>
bool eventually(Condition condition) {
  const auto until = Clock::now() + kDeadline;
  while (!condition()) {
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Counts the header and an unfinished last piece too, hence 1 + 6 below for six readings.
std::size_t lineCount(const std::string& path) { return csvLines(readFile(path)).size(); }

// Every line whole and as the columns say; the header first and only there.
void expectWholeLines(const std::string& path, std::size_t headers = 1) {
  const std::vector<std::string> lines = csvLines(readFile(path));
  // A temperature goes with ok alone; the other words need an empty celsius field. A piece without
  // CR LF comes marked as partial and cannot match.
  const std::regex line(
      R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z,[0-9A-F]{16},[0-9A-F]{2},(-?\d+\.\d+,ok|,(crc|absent|short|power-on|adapter)))");
  std::size_t seenHeaders = 0;
  for (const std::string& l : lines) {
    if (l == "timestamp,rom,family,celsius,status") {
      ++seenHeaders;
      continue;
    }
    EXPECT_TRUE(std::regex_match(l, line)) << "in " << path << ": " << l;
  }
  EXPECT_EQ(seenHeaders, headers) << path;
  if (!lines.empty()) {
    EXPECT_EQ(lines[0], "timestamp,rom,family,celsius,status");
  }
}

bool exitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

class LoggerProgram : public ::testing::Test {
 protected:
  TempFolder folder_{"qtm614-log-program-"};
  std::string csv_ = folder_.file("readings.csv");
  std::string err_ = folder_.file("stderr.txt");
};

TEST_F(LoggerProgram, SigintAndSigtermEndItCleanly) {
  for (const int sig : {SIGINT, SIGTERM}) {
    // The second signal needs a fresh file: old lines would satisfy the count at once.
    std::remove(csv_.c_str());
    Logger logger({"0", "2", "--every", "1", "--csv", csv_}, err_);
    ASSERT_TRUE(eventually([&] { return lineCount(csv_) >= 1 + 6; })) << readFile(err_);
    logger.signal(sig);
    const int status = logger.wait();
    EXPECT_TRUE(exitedWith(status, 0)) << "signal " << sig << ": " << status << readFile(err_);
    EXPECT_NE(readFile(err_).find("qtm614-log: stopped\n"), std::string::npos) << readFile(err_);
    expectWholeLines(csv_);
  }
}

TEST_F(LoggerProgram, AFileSizeLimitInTheMiddleOfALineLeavesWholeLines) {
  // Header 37 bytes, each line of network 10 about 55: the limit falls inside the 13th line.
  const std::string limit = "--fsize=700";
  // 37 + 12 * 55 = 697 bytes fit under 700, leaving about 3 for the 13th line. prlimit replaces
  // itself with the logger, so the signals and the status are the logger's.
  Logger logger({"0", "10", "--every", "1", "--csv", csv_}, err_, {"prlimit", limit});
  ASSERT_TRUE(eventually([&] { return readFile(err_).find("cannot write") != std::string::npos; }))
      << readFile(err_);
  // It goes on: the next round comes and is reported lost too, without a second message.
  const std::size_t lines = lineCount(csv_);
  // Longer than the 1 s period, so another round comes due meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_TRUE(logger.running());
  logger.signal(SIGTERM);
  EXPECT_TRUE(exitedWith(logger.wait(), 0)) << readFile(err_);
  const std::string err = readFile(err_);
  EXPECT_NE(err.find("qtm614-log: cannot write to " + csv_ + ": File too large"), std::string::npos)
      << err;
  EXPECT_EQ(err.find("cannot write"), err.rfind("cannot write")) << "reported once: " << err;
  EXPECT_LE(readFile(csv_).size(), 700u);
  EXPECT_EQ(lineCount(csv_), lines);
  expectWholeLines(csv_);
}

TEST_F(LoggerProgram, AFullDeviceIsAClearErrorAndTheLoggerGoesOn) {
  Logger logger({"0", "1", "--every", "1", "--csv", "/dev/full"}, err_);
  ASSERT_TRUE(eventually([&] {
    return readFile(err_).find("cannot write to /dev/full: No space left on device") !=
           std::string::npos;
  })) << readFile(err_);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_TRUE(logger.running());
  logger.signal(SIGTERM);
  EXPECT_TRUE(exitedWith(logger.wait(), 0)) << readFile(err_);
}

TEST_F(LoggerProgram, ASmallFullFileSystemLeavesWholeLines) {
  const std::string mountPoint = folder_.file("small");
  ASSERT_EQ(mkdir(mountPoint.c_str(), 0755), 0);
  // Mounting needs privileges a test run may lack. The header and about 73 lines of 55 bytes fit
  // in 4096, so at ten lines a second it fills some 7 s in, within the deadline.
  if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=4k") != 0) {
    GTEST_SKIP() << "SKIPPED: no small tmpfs can be mounted here (" << std::strerror(errno)
                 << "): the full-device case runs on /dev/full only";
  }
  const std::string csv = mountPoint + "/readings.csv";
  {
    // The block ends the logger before umount, which fails while a process has the file open.
    // EXPECT instead of ASSERT inside lets a failure still reach the umount.
    Logger logger({"0", "10", "--every", "1", "--csv", csv}, err_);
    EXPECT_TRUE(eventually([&] {
      return readFile(err_).find("cannot write") != std::string::npos;
    })) << readFile(err_);
    logger.signal(SIGTERM);
    EXPECT_TRUE(exitedWith(logger.wait(), 0)) << readFile(err_);
  }
  EXPECT_LE(readFile(csv).size(), 4096u);
  expectWholeLines(csv);
  umount(mountPoint.c_str());
}

TEST_F(LoggerProgram, TwoLoggersOnOneFileInterleaveLinesNeverBytes) {
  Logger first({"0", "10", "--every", "1", "--csv", csv_}, err_);
  // The second logger must find the header in place, or it could write another and break the count
  // of one.
  ASSERT_TRUE(eventually([&] { return lineCount(csv_) >= 1; }));
  Logger second({"0", "10", "--every", "1", "--csv", csv_}, folder_.file("stderr2.txt"));
  // 60 lines are three rounds of ten chips from both loggers.
  ASSERT_TRUE(eventually([&] { return lineCount(csv_) >= 1 + 60; })) << readFile(err_);
  first.signal(SIGTERM);
  second.signal(SIGTERM);
  EXPECT_TRUE(exitedWith(first.wait(), 0));
  EXPECT_TRUE(exitedWith(second.wait(), 0));
  expectWholeLines(csv_);
}

TEST_F(LoggerProgram, KillNineNeverLeavesHalfALine) {
  // The delays hit different moments of the 1 s round. The file is kept between passes, so the
  // final check covers all three kills and still expects one header.
  for (const int ms : {300, 900, 1400}) {
    Logger logger({"0", "10", "--every", "1", "--csv", csv_}, err_);
    ASSERT_TRUE(eventually([&] { return lineCount(csv_) >= 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    logger.signal(SIGKILL);
    EXPECT_NE(logger.wait(), -1);
  }
  expectWholeLines(csv_);
}

TEST_F(LoggerProgram, ExitStatusesForBadArgumentsAndPorts) {
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {{{"0"}, 2},
                        {{"0", "1", "--every", "-1", "--csv", "-"}, 2},
                        {{"0", "12", "--csv", "-"}, 1},
                        {{"5", "/nonexistent/tty", "--csv", "-"}, 1}};
  for (const Case& c : cases) {
    Logger logger(c.args, err_);
    EXPECT_TRUE(exitedWith(logger.wait(), c.code)) << c.args.size() << readFile(err_);
    // rfind from position 0 can match nowhere but at the start, so stderr must begin with the
    // program's name.
    EXPECT_EQ(readFile(err_).rfind("qtm614-log: ", 0), 0u) << readFile(err_);
  }
}

}  // namespace
}  // namespace qtm614::logger
