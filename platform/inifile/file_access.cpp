#include "platform/inifile/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qtm614::ini {
namespace {

std::string systemReason(int error) { return std::strerror(error); }

// Closes a descriptor on every path.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, so that a failing close (a delayed write error) can be reported.
  int close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

bool writeAll(int fd, const std::string& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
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

std::optional<std::string> writeInPlace(const std::string& path, const std::string& content) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
  if (fd.get() < 0) return systemReason(errno);
  if (!writeAll(fd.get(), content) ||
      ::ftruncate(fd.get(), static_cast<off_t>(content.size())) != 0 || ::fsync(fd.get()) != 0 ||
      fd.close() != 0) {
    return systemReason(errno);
  }
  return std::nullopt;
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
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      result.reason = systemReason(errno);
      result.content.clear();
      return result;
    }
    result.content.append(buffer, static_cast<std::size_t>(n));
  }
  return result;
}

std::optional<std::string> writeWholeFile(const std::string& requestedPath,
                                          const std::string& content) {
  const std::string path = resolveLink(requestedPath);
  struct stat old {};
  const bool oldExists = ::stat(path.c_str(), &old) == 0;

  std::string tempName = path + ".XXXXXX";
  std::vector<char> tempBuffer(tempName.begin(), tempName.end());
  tempBuffer.push_back('\0');
  Descriptor fd(::mkostemp(tempBuffer.data(), O_CLOEXEC));
  if (fd.get() < 0) {
    const int error = errno;
    if (oldExists && (error == EACCES || error == EPERM || error == EROFS)) {
      return writeInPlace(path, content);
    }
    return systemReason(error);
  }
  tempName = tempBuffer.data();

  if (oldExists) {
    // Keep the owner where the system lets us (before the mode: a change of owner clears the
    // set-id bits); a file that changes hands is no failure.
    [[maybe_unused]] const int ignored = ::fchown(fd.get(), old.st_uid, old.st_gid);
  }
  int error = 0;
  if (::fchmod(fd.get(), oldExists ? (old.st_mode & 07777) : modeForNewFile()) != 0 ||
      !writeAll(fd.get(), content) || ::fsync(fd.get()) != 0) {
    error = errno;
  }
  if (fd.close() != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(tempName.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(tempName.c_str());
    return systemReason(error);
  }
  syncFolder(folderOf(path));
  return std::nullopt;
}

}  // namespace qtm614::ini
