#include "tests/kernel/guest_init.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qtm614::kernel_tests {
namespace {

void writeFile(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  const ssize_t written = ::write(fd, text.data(), text.size());
  (void)written;
  ::close(fd);
}

[[noreturn]] void powerOff() {
  ::sync();
  ::reboot(RB_POWER_OFF);
  std::_Exit(1);  // not reached: the kernel stops
}

}  // namespace

void runAsInit(int argc, char** argv) {
  // Process 1's standard output is the kernel's console (the host's console file).
  const std::string running = std::string(kInitRunning) + "\n";
  [[maybe_unused]] const ssize_t shown = ::write(1, running.data(), running.size());
  if (argc < 4) powerOff();
  const std::string suite = argv[2];
  const std::string results = argv[3];
  ::mount("proc", "/proc", "proc", 0, nullptr);
  ::mount("sysfs", "/sys", "sysfs", 0, nullptr);
  ::mount("devtmpfs", "/dev", "devtmpfs", 0, nullptr);
  // The guest's scratch folder, a tmpfs where every user may write. Not /tmp: a tmpfs there would
  // hide a build tree (its programs, the results folder) that lies under the host's /tmp.
  ::mkdir(kGuestScratch, 01777);
  ::mount("tmpfs", kGuestScratch, "tmpfs", 0, "mode=1777");
  // The results folder, writable: the host's folder of the same name over the read-only one.
  if (::mount("none", results.c_str(), "hostfs", 0, results.c_str()) != 0) powerOff();
  writeFile(results + "/started", "");

  const pid_t child = ::fork();
  if (child == 0) {
    const std::string output = results + "/output";
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::close(fd);
    }
    const std::string filter = "--gtest_filter=" + suite + ".*";
    ::setenv("PATH", "/usr/bin:/bin", 1);
    ::setenv("HOME", kGuestScratch, 1);
    ::setenv("TMPDIR", kGuestScratch, 1);
    char* args[] = {argv[0], const_cast<char*>(filter.c_str()), nullptr};
    ::execv(argv[0], args);
    std::_Exit(127);
  }
  int status = 0;
  // Process 1 reaps every orphan; the suite's child is the one that counts.
  for (;;) {
    int raw = 0;
    const pid_t ended = ::wait(&raw);
    if (ended < 0) break;
    if (ended == child) {
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      break;
    }
  }
  writeFile(results + "/status", std::to_string(status) + "\n");
  powerOff();
}

}  // namespace qtm614::kernel_tests
