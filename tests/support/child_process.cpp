/*
 * Runs part of a test in a forked child and brings back its exit status and the text it sent
 * through a pipe. Giving up root or limiting file sizes there leaves the test process as it was.
 * saveInChild builds on runInChild, and FileSizeLimit wraps limitFileSize to undo its effect in
 * the same process.
 */
#include "tests/support/child_process.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/inifile/ini_file.h"

namespace qtm614::testing {

bool becomeNobody() {
  // The user id goes last, because without root the process could no longer change its groups.
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

ChildResult runInChild(const std::function<int(const ReportFunction& report)>& body,
                       ChildUser user) {
  int channel[2];
  if (::pipe(channel) != 0) return {};
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    ::close(channel[0]);
    if (user == ChildUser::kNobody && ::geteuid() == 0 && !becomeNobody()) ::_exit(100);
    const int status = body([&](const std::string& text) {
      [[maybe_unused]] const ssize_t n = ::write(channel[1], text.data(), text.size());
    });
    ::_exit(status);
  }
  ::close(channel[1]);
  ChildResult result;
  char buffer[512];
  // Reading ends when the child's end of the pipe closes. Waiting for the child first could hang,
  // as a full pipe would block its writes.
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  return result;
}

ChildResult saveInChild(const std::string& path, const std::string& value, ChildUser user,
                        const std::function<void()>& prepare) {
  return runInChild(
      [&](const ReportFunction& report) {
        prepare();
        IniFile ini(path);
        if (ini.loadError()) {
          report("load: " + ini.loadError()->message());
          return 0;
        }
        const auto error = ini.writeString("Port", "Number", value);
        report(error ? error->message() : "ok");
        return 0;
      },
      user);
}

bool limitFileSize(rlim_t bytes, void (*signalAction)(int)) {
  std::signal(SIGXFSZ, signalAction);
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  // Only the soft limit changes; the hard one stays, so the old value can be restored without
  // privileges.
  limit.rlim_cur = bytes;
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes, void (*signalAction)(int)) {
  if (::getrlimit(RLIMIT_FSIZE, &before_) != 0) return;
  signalSet_ = true;
  // This call serves to learn the old action, which limitFileSize does not return.
  signalBefore_ = std::signal(SIGXFSZ, SIG_DFL);
  holds_ = limitFileSize(bytes, signalAction);
}

FileSizeLimit::~FileSizeLimit() {
  if (holds_) ::setrlimit(RLIMIT_FSIZE, &before_);
  if (signalSet_) std::signal(SIGXFSZ, signalBefore_);
}

}  // namespace qtm614::testing
