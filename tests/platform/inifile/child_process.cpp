/*
 * Runs a body in a forked child and carries its text back through a pipe, which the parent reads
 * to its end before collecting the exit status. A failed pipe or fork gives the default result.
 */
#include "tests/platform/inifile/child_process.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qtm614::testing {

ChildResult runInChild(const std::function<int(const ReportFunction& report)>& body,
                       ChildUser user) {
  int channel[2];
  if (::pipe(channel) != 0) return {};
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    ::close(channel[0]);
    // Groups and gid change before the uid, since both need the root rights setuid gives up.
    if (user == ChildUser::kNobody && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(100);
    }
    const int status = body([&](const std::string& text) {
      [[maybe_unused]] const ssize_t n = ::write(channel[1], text.data(), text.size());
    });
    ::_exit(status);
  }
  ::close(channel[1]);
  ChildResult result;
  char buffer[512];
  // Reading before waitpid keeps a child with more output than the pipe holds from blocking
  // forever.
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  return result;
}

}  // namespace qtm614::testing
