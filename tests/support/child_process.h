#pragma once
// A piece of a settings-file test run in a child process, with other limits or as another user
// (POSIX systems; the tests run as root, so that they can take an unprivileged user).

#include <sys/resource.h>
#include <sys/types.h>

#include <csignal>
#include <functional>
#include <string>

namespace qtm614::testing {

struct ChildResult {
  int exitStatus = -1;  // -1 when the child did not exit normally
  std::string output;   // what the child wrote to its channel
};

enum class ChildUser {
  kNobody,    // uid and gid 65534 when the test runs as root
  kSameUser,  // the test's own user (root, for a test that needs it, such as a mount)
};

constexpr uid_t kNobody = 65534;

using ReportFunction = std::function<void(const std::string&)>;

// Runs body in a forked child, as the user given. body writes whatever the parent should check
// through report() and returns the exit status (100: the user could not be taken).
ChildResult runInChild(const std::function<int(const ReportFunction& report)>& body,
                       ChildUser user = ChildUser::kNobody);

// Takes uid and gid 65534 with no supplementary groups, for good; false when the system refuses.
bool becomeNobody();

// Loads the settings file at path in a child and writes value as Port/Number there; the child
// reports "ok", the write's error message, or "load: " and the load's error message. prepare runs
// first, in the child (a file-size limit, for example).
ChildResult saveInChild(
    const std::string& path, const std::string& value, ChildUser user = ChildUser::kNobody,
    const std::function<void()>& prepare = [] {});

// A file-size limit of bytes for this process, with SIGXFSZ given the action asked for (ignored:
// a write past the limit fails with EFBIG; the default: as a program starts), for good (in a
// child); false when the limit cannot be set.
bool limitFileSize(rlim_t bytes, void (*signalAction)(int) = SIG_IGN);

// The same for as long as the object lives: limit and signal action are put back at the end.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes, void (*signalAction)(int) = SIG_IGN);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool holds() const { return holds_; }

 private:
  rlimit before_{};
  void (*signalBefore_)(int) = SIG_DFL;
  bool signalSet_ = false;
  bool holds_ = false;
};

}  // namespace qtm614::testing
