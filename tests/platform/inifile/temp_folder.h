#pragma once
// Real files for the settings-file tests: a fresh folder per test, removed afterwards, and a way
// to run a piece of a test in a child process with other limits or another user.

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qtm614::testing {

class TempFolder {
 public:
  TempFolder();  // under /tmp, so that an unprivileged child can reach it
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Names in the folder, sorted (to see that no temporary file was left behind).
  std::vector<std::string> entries() const;

 private:
  std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
// A file's bytes in UTF-16, byte-order mark first.
std::string utf16Bytes(std::u16string_view text, bool bigEndian);
mode_t modeOf(const std::string& path);  // permission bits only
ino_t inodeOf(const std::string& path);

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
