/*
 * Turns the errno of a failed open into one line for the user. openFailureText picks the advice by
 * error code, and only a refused permission looks further, comparing the device's mode and group
 * with the groups of this process. A lookup that fails there leads to more general advice, not to
 * an error.
 */
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/tmex/adapters/ds2480b/open_failure_text.h"

namespace qtm614::ds2480b {
namespace {

bool inGroup(gid_t group) {
  // Compared on its own because POSIX lets getgroups leave the effective group out.
  if (::getegid() == group) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  // If the second call fails, got is -1, the loop is skipped and the answer is false.
  for (int i = 0; i < got; ++i) {
    if (groups[static_cast<std::size_t>(i)] == group) return true;
  }
  return false;
}

// Serial devices belong to a group (dialout on Debian) whose members may use them.
std::string permissionAdvice(const std::string& path) {
  struct stat st {};
  constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;
  // Joining the group helps only if it may both read and write: mode 0660 qualifies, 0600 falls
  // through to the `ls -l` advice.
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & kGroupReadWrite) == kGroupReadWrite &&
      !inGroup(st.st_gid)) {
    if (const struct group* g = ::getgrgid(st.st_gid); g != nullptr && g->gr_name != nullptr) {
      const std::string name = g->gr_name;
      return "permission denied: only members of the group " + name +
             " may use it, and this user is not one; `sudo adduser $USER " + name +
             "` makes you one, from your next login on";
    }
  }
  return "permission denied: `ls -l " + path + "` shows who may use it";
}

}  // namespace

std::string openFailureText(const std::string& path, int error, const std::string& reason) {
  std::string advice;
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      advice =
          "no such device: is the adapter plugged in? `ls -l /dev/serial/by-id/` lists the "
          "adapters plugged in";
      break;
    case EACCES:
    case EPERM:
      advice = permissionAdvice(path);
      break;
    case EBUSY:
      advice = "another program is using the device";
      break;
    default:
      break;
  }
  const std::string opening = "cannot open " + path + ": ";
  return advice.empty() ? opening + reason : opening + advice + " (" + reason + ")";
}

}  // namespace qtm614::ds2480b
