#include "tests/kernel/guest_support.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/tmex/tmex_api.h"

namespace qtm614::kernel_tests {
namespace {

bool becomeUser(uid_t uid) {
  return ::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0;
}

int waitStatus(pid_t pid) {
  int raw = 0;
  if (::waitpid(pid, &raw, 0) != pid) return -1;
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace

ProgramRun runScan(const std::vector<std::string>& args, std::optional<uid_t> uid) {
  const std::string out = "/tmp/scan.out";
  const std::string err = "/tmp/scan.err";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (o < 0 || e < 0 || (uid && !becomeUser(*uid))) std::_Exit(126);
    ::dup2(o, 1);
    ::dup2(e, 2);
    std::vector<char*> argv{const_cast<char*>(QTM614_SCAN_PROGRAM)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    std::_Exit(127);
  }
  ProgramRun run;
  run.status = waitStatus(pid);
  run.out = readText(out);
  run.err = readText(err);
  return run;
}

int inChildAs(uid_t uid, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!becomeUser(uid)) std::_Exit(126);
    std::_Exit(body());
  }
  return waitStatus(pid);
}

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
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
  if (s.handle > 0) s.setup = TMSetup(s.handle);
  return s;
}

testing::ReadingRecord readOnce(std::int32_t session, tmex::RomId rom) {
  return testing::readChip(session, rom, testing::ReadingOptions{});
}

std::int32_t scratchpadSixteenths(tmex::RomId rom, const std::array<std::uint8_t, 9>& pad) {
  const auto raw = static_cast<std::int16_t>((pad[1] << 8) | pad[0]);
  if (tmex::romFamily(rom) != 0x10) return raw;
  return (raw >> 1) * 16 - 4 + (pad[7] - pad[6]);
}

std::string masterDirectory(int master) {
  return "/sys/bus/w1/devices/w1_bus_master" + std::to_string(master);
}

}  // namespace qtm614::kernel_tests
