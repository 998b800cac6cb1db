// The settings file's access on POSIX systems.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/inifile/file_access.h"
#include "platform/inifile/posix_in_place.h"
#include "platform/inifile/posix_support.h"
#include "platform/inifile/posix_temp_files.h"

namespace qtm614::ini {
namespace {

using posix::Descriptor;
using posix::systemReason;

constexpr char kReadOnly[] = "File is read-only";

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A symbolic link stays a link: the file it points to is the one rewritten.
std::string resolveLink(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

mode_t modeForNewFile() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the rename has happened; this only hastens it to disk
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

ReadResult readWholeFile(const std::string& path) {
  ReadResult result;
  // Non-blocking so that a named pipe in the file's place cannot hang the program.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    // No file, or a folder path that passes through a regular file: there is nothing to read.
    if (errno == ENOENT || errno == ENOTDIR) return result;
    result.exists = true;
    result.reason = systemReason(errno);
    return result;
  }
  result.exists = true;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    result.reason = systemReason(errno);
    return result;
  }
  if (S_ISDIR(st.st_mode)) {
    result.reason = systemReason(EISDIR);
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.reason = "not a regular file";
    return result;
  }
  if (!posix::readToEnd(fd.get(), result.content)) {
    result.reason = systemReason(errno);
    result.content.clear();
  }
  return result;
}

std::optional<std::string> writeWholeFile(const std::string& requestedPath,
                                          const std::string& content) {
  posix::ignoreFileSizeSignal();
  const std::string path = resolveLink(requestedPath);
  struct stat old {};
  const bool oldExists = ::stat(path.c_str(), &old) == 0;
  // The user's way of pinning the settings; root, who may write anything, respects it too.
  if (oldExists && S_ISREG(old.st_mode) && (old.st_mode & S_IWUSR) == 0) return kReadOnly;

  const std::string folder = folderOf(path);
  const std::string name = nameOf(path);
  std::string tempName = posix::tempFileTemplate(folder, name);
  std::vector<char> tempBuffer(tempName.begin(), tempName.end());
  tempBuffer.push_back('\0');
  Descriptor fd(::mkostemp(tempBuffer.data(), O_CLOEXEC));
  if (fd.get() < 0) {
    const int error = errno;
    if (oldExists && (error == EACCES || error == EPERM || error == EROFS)) {
      return posix::writeInPlace(path, content);
    }
    return systemReason(error);
  }
  tempName = tempBuffer.data();
  // The new file's time is the folder's "now", whatever the clocks of this machine say.
  struct stat created {};
  if (::fstat(fd.get(), &created) == 0) posix::removeStaleTempFiles(folder, name, created.st_mtim);

  if (oldExists) {
    // Keep the owner where the system lets us (before the mode: a change of owner clears the
    // set-id bits); a file that changes hands is no failure.
    [[maybe_unused]] const int ignored = ::fchown(fd.get(), old.st_uid, old.st_gid);
  }
  int error = 0;
  if (::fchmod(fd.get(), oldExists ? (old.st_mode & 07777) : modeForNewFile()) != 0 ||
      !posix::writeAllAt(fd.get(), content, 0) || ::fsync(fd.get()) != 0) {
    error = errno;
  }
  if (fd.close() != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(tempName.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(tempName.c_str());
    return systemReason(error);
  }
  syncFolder(folder);
  return std::nullopt;
}

}  // namespace qtm614::ini
