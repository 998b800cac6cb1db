#pragma once
// A piece of a settings-file test run in a child process, with other limits or as another user.

#include <sys/types.h>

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

using ReportFunction = std::function<void(const std::string&)>;

// Runs body in a forked child, as the user given. body writes whatever the parent should check
// through report() and returns the exit status.
ChildResult runInChild(const std::function<int(const ReportFunction& report)>& body,
                       ChildUser user = ChildUser::kNobody);

constexpr uid_t kNobody = 65534;

}  // namespace qtm614::testing
