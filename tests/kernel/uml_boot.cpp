/*
 * Starts a User-Mode Linux kernel as a child process, waits for it under a deadline and turns what
 * it left behind into an exit status for the test runner. The boot's name selects its simulated
 * buses, names the suite to run inside and names the results folder. Host and guest share that
 * folder: the suite's text comes back in "output" and its exit status in "status", while the
 * kernel's console goes to "console". The folder is emptied before each boot, so an empty or
 * absent "status" means that this boot did not report an outcome.
 */
#include "tests/kernel/uml_boot.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/kernel/guest_init.h"
#include "tests/kernel/kernel_boots.h"

namespace qtm614::kernel_tests {
namespace {

namespace fs = std::filesystem;

// A boot and its suite take a few seconds; the 2 s deadlines of the fault suite add up to less
// than a minute.
constexpr auto kBootDeadline = std::chrono::seconds(240);

// A file that is absent or cannot be opened gives an empty string, not an error. bootAndRunSuite
// relies on this when it looks for a status that the guest may not have written.
std::string contents(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Only the exact text "true" counts; CI=1 or CI=True is taken as a developer's machine, where a
// skip is allowed.
bool underCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

const KernelBoot* findBoot(const std::string& name) {
  for (const KernelBoot& boot : kBoots) {
    if (boot.name == name) return &boot;
  }
  return nullptr;
}

// The kernel's exit status, or -1 when it outlived the deadline and was killed.
int runKernel(const std::vector<std::string>& args, const fs::path& console) {
  // The child leads a process group of its own, so that one kill of -pid also reaches the
  // processes the kernel starts. Parent and child both call setpgid, because either may run first
  // after the fork.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _Exit leaves the child without flushing stdio buffers copied from the parent or running its
    // exit handlers, which could print output twice.
    if (in < 0 || out < 0) std::_Exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    // The pointers borrow the strings in args, which stay alive until execv replaces the process
    // image. execv needs the closing null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    // Reached only when execv failed, as it does not return on success.
    std::_Exit(127);
  }
  if (pid < 0) return -1;
  ::setpgid(pid, pid);
  const auto end = std::chrono::steady_clock::now() + kBootDeadline;
  for (;;) {
    int raw = 0;
    // With WNOHANG, waitpid returns 0 at once while the kernel is still running, which lets the
    // loop check the deadline between polls.
    if (::waitpid(pid, &raw, WNOHANG) == pid) {
      ::kill(-pid, SIGKILL);  // helpers it may have left
      // A death by signal is reported as a shell would: SIGKILL, number 9, gives 128 + 9 = 137.
      return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    if (std::chrono::steady_clock::now() > end) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &raw, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

int bootAndRunSuite(const std::string& program, const std::string& name) {
  const KernelBoot* boot = findBoot(name);
  if (boot == nullptr) {
    std::cerr << "error: no kernel boot named " << name << "\n";
    return 1;
  }
  const fs::path kernel = QTM614_TEST_KERNEL;
  if (!fs::exists(kernel)) {
    // The file "unavailable" beside the kernel's path holds the reason why there is no kernel,
    // which is printed. It permits a skip outside CI; under CI, or without that file, a missing
    // kernel is an error.
    const fs::path unavailable = kernel.parent_path() / "unavailable";
    if (fs::exists(unavailable) && !underCi()) {
      std::cerr << "WARNING: SKIPPED: no test kernel on this machine: " << contents(unavailable);
      return kSkipped;
    }
    std::cerr << "error: no test kernel at " << kernel.string()
              << " (tests/kernel/build-test-kernel.sh builds it)\n";
    return 1;
  }
  const fs::path results = fs::path(QTM614_KERNEL_RUNS) / name;
  // A status left by an earlier run would otherwise pass for this one's if the kernel stopped
  // early.
  fs::remove_all(results);
  fs::create_directories(results / "uml");
  const fs::path console = results / "console";
  // The first entry is both the path to execute and argv[0]. The root is the host's own file
  // system, so the path in init= finds this same program inside. What follows "--" is handed to
  // init as its arguments, and fd:1 is the console file that runKernel opened.
  const std::vector<std::string> args = {kernel.string(),
                                         "mem=256M",
                                         "root=/dev/root",
                                         "rootfstype=hostfs",
                                         "rootflags=/",
                                         "ro",
                                         "quiet",
                                         "con=null",
                                         "con0=null,fd:1",
                                         "uml_dir=" + (results / "uml").string(),
                                         "init=" + program,
                                         "qtm614_w1_sim.masters=" + std::string(boot->masters),
                                         "wire.timeout=1",  // the kernel's own search once a second
                                         "--",
                                         "--guest",
                                         name,
                                         results.string()};
  const auto start = std::chrono::steady_clock::now();
  const int exit = runKernel(args, console);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  // Printed before the outcome is judged, so that a suite cut short still shows how far it got.
  std::cout << contents(results / "output");
  const std::string status = contents(results / "status");
  // A skip needs all three: no status, no sign on the console that init ran, and no CI. Once init
  // has run, a missing status is an error.
  if (status.empty() && contents(console).find(kInitRunning) == std::string::npos && !underCi()) {
    // User-Mode Linux stopped before its init ran: this machine cannot run it (ptrace or memory
    // mappings refused, as in some containers).
    std::cerr << "WARNING: SKIPPED: User-Mode Linux cannot run on this machine (status " << exit
              << ", its init never started); the tests under the real kernel did not run. Its "
                 "console:\n"
              << contents(console);
    return kSkipped;
  }
  if (exit != 0 || status.empty()) {
    std::cerr << "error: the test kernel "
              << (exit < 0 ? "did not stop within its deadline"
                           : "ended with status " + std::to_string(exit))
              << (status.empty() ? " without running the tests" : "") << "; its console:\n"
              << contents(console);
    return 1;
  }
  std::cout << "kernel boot " << name << ": " << took.count() << " ms\n";
  // The kernel's exit status shows only that the boot ended properly; whether the tests passed is
  // in the suite's own status.
  return std::atoi(status.c_str());
}

}  // namespace qtm614::kernel_tests
