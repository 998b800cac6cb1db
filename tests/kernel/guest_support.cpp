/*
 * Runs the scanner and the logger as child processes and gives the suites helpers for files,
 * driver sessions and scratchpads. Both runs go through startProgram and end in finished, which
 * reads the output files once the child is gone. The two files have fixed names, so only one
 * program may run at a time.
 */
#include "tests/kernel/guest_support.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/tmex/tmex_api.h"

namespace qtm614::kernel_tests {
namespace {

// The user changes last: setgroups and setgid need the root rights that setuid gives up.
bool becomeUser(uid_t uid) {
  return ::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0;
}

// A child ended by a signal gives -1, which no real exit status (0 to 255) can equal.
int waitStatus(pid_t pid) {
  int raw = 0;
  if (::waitpid(pid, &raw, 0) != pid) return -1;
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// In the guest's scratch folder (guest_init.h).
constexpr const char* kOut = "/dev/shm/program.out";
constexpr const char* kErr = "/dev/shm/program.err";

// Starts `program` with its output in files of /tmp; the process id, or -1.
pid_t startProgram(const char* program, const std::vector<std::string>& args,
                   std::optional<uid_t> uid) {
  // Gone before the child starts, so that the last program's output is never taken for its own.
  ::unlink(kOut);
  ::unlink(kErr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Opened before the user changes, so the files are created with the parent's rights and the
    // new user merely inherits the descriptors.
    const int o = ::open(kOut, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int e = ::open(kErr, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    // 126 means that the preparation failed, 127 further down that the program could not be
    // started.
    if (o < 0 || e < 0 || (uid && !becomeUser(*uid))) std::_Exit(126);
    ::dup2(o, 1);
    ::dup2(e, 2);
    // The pointers borrow from `args`, which stays alive until execv replaces the process; execv
    // needs the closing null.
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    std::_Exit(127);
  }
  return pid;
}

ProgramRun finished(int status) {
  ProgramRun run;
  run.status = status;
  run.out = readText(kOut);
  run.err = readText(kErr);
  return run;
}

// The exit status, or -1 when the process is still running at the deadline (it is then killed).
int waitStatusUntil(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    int raw = 0;
    // With WNOHANG, waitpid gives 0 while the child still runs, so only its own id means that it
    // has ended and been reaped.
    if (::waitpid(pid, &raw, WNOHANG) == pid) return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &raw, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

ProgramRun runScan(const std::vector<std::string>& args, std::optional<uid_t> uid) {
  const pid_t pid = startProgram(QTM614_SCAN_PROGRAM, args, uid);
  return finished(pid < 0 ? -1 : waitStatus(pid));
}

ProgramRun runLoggerUntil(const std::vector<std::string>& args, std::size_t outputLines,
                          std::optional<uid_t> uid) {
  const pid_t pid = startProgram(QTM614_LOG_PROGRAM, args, uid);
  if (pid < 0) return finished(-1);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int raw = 0;
  // A logger that ends by itself is reaped inside the loop, which returns at once because its
  // process id must not be signalled afterwards.
  while (lines(readText(kOut)).size() < outputLines && std::chrono::steady_clock::now() < end) {
    if (::waitpid(pid, &raw, WNOHANG) == pid)
      return finished(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGTERM);
  return finished(waitStatusUntil(pid, std::chrono::steady_clock::now() + std::chrono::seconds(5)));
}

int inChildAs(uid_t uid, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!becomeUser(uid)) std::_Exit(126);
    // Only the low 8 bits of the result reach the parent: 256 arrives as 0 and -1 as 255. _Exit
    // also keeps the copied test process from running its exit handlers.
    std::_Exit(body());
  }
  return waitStatus(pid);
}

// A file that cannot be opened reads as empty text.
std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  // Flushed before the check, so that an error which shows only at the actual write still gives
  // false.
  out.flush();
  return static_cast<bool>(out);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

OpenedSession openSession(int master) {
  OpenedSession s;
  s.handle = TMExtendedStartSession(static_cast<std::int16_t>(master), kPortType, nullptr);
  // Without a positive handle TMSetup is not called and `setup` stays 0.
  if (s.handle > 0) s.setup = TMSetup(s.handle);
  return s;
}

testing::ReadingRecord readOnce(std::int32_t session, tmex::RomId rom) {
  return testing::readChip(session, rom, testing::ReadingOptions{});
}

std::int32_t scratchpadSixteenths(tmex::RomId rom, const std::array<std::uint8_t, 9>& pad) {
  // The cast gives the word its sign: bytes 0x5E and 0xFF become -162.
  const auto raw = static_cast<std::int16_t>((pad[1] << 8) | pad[0]);
  if (tmex::romFamily(rom) != 0x10) return raw;
  // The half-degree bit is dropped, a quarter degree (4 sixteenths) is taken off and the count
  // difference added. With raw 50, pad[7] 16 and pad[6] 12 this is 25 * 16 - 4 + 4 = 400, or 25
  // °C.
  return (raw >> 1) * 16 - 4 + (pad[7] - pad[6]);
}

std::string masterDirectory(int master) {
  return "/sys/bus/w1/devices/w1_bus_master" + std::to_string(master);
}

}  // namespace qtm614::kernel_tests
