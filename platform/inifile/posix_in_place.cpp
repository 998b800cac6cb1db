#include "platform/inifile/posix_in_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/inifile/posix_support.h"

namespace qtm614::ini::posix {
namespace {

// Puts the old bytes back, as far as the system lets us; the caller reports the first failure.
void restore(int fd, std::string_view old) {
  writeAllAt(fd, old, 0);
  [[maybe_unused]] const int truncated = ::ftruncate(fd, static_cast<off_t>(old.size()));
  ::fsync(fd);
}

}  // namespace

std::optional<std::string> writeInPlace(const std::string& path, std::string_view content) {
  Descriptor fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  if (fd.get() < 0) return systemReason(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return systemReason(errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  // The copy that is put back on failure.
  std::string old;
  if (!readToEnd(fd.get(), old)) return systemReason(errno);
  const auto oldSize = static_cast<off_t>(old.size());

  // First the part beyond the old end: it takes all the new space the file needs before any old
  // byte changes (a full disk or a size limit fails here), and cutting the file back undoes it.
  if (content.size() > old.size()) {
    if (!writeAllAt(fd.get(), content.substr(old.size()), oldSize) || ::fsync(fd.get()) != 0) {
      const int error = errno;
      [[maybe_unused]] const int truncated = ::ftruncate(fd.get(), oldSize);
      ::fsync(fd.get());
      return systemReason(error);
    }
  }
  // Then the old bytes are overwritten, in space the file already holds, and only once that has
  // worked is a longer old file cut to the new length.
  const std::string_view head = content.substr(0, std::min(content.size(), old.size()));
  if (!writeAllAt(fd.get(), head, 0) ||
      (content.size() < old.size() &&
       ::ftruncate(fd.get(), static_cast<off_t>(content.size())) != 0) ||
      ::fsync(fd.get()) != 0) {
    const int error = errno;
    restore(fd.get(), old);
    return systemReason(error);
  }
  if (fd.close() != 0) return systemReason(errno);
  return std::nullopt;
}

}  // namespace qtm614::ini::posix
