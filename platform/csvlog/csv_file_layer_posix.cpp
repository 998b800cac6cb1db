#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/csvlog/csv_file_layer.h"

namespace qtm614::csvlog {
namespace {

// A write beyond a file-size limit raises SIGXFSZ, which ends the process by default. Ignored,
// write fails with EFBIG (or writes up to the limit) instead. A handler of the program's own stays.
void ignoreFileSizeSignal() {
  struct sigaction current {};
  if (::sigaction(SIGXFSZ, nullptr, &current) != 0) return;
  if (current.sa_handler != SIG_DFL) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

// A write that would cross the process's file-size limit would put part of the line in the file
// for a moment (it is cut off again, but a reader may see it): it is refused before it starts.
bool beyondFileSizeLimit(int fd, std::size_t size) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return static_cast<rlim_t>(st.st_size) + size > limit.rlim_cur;
}

class PosixCsvFileLayer : public CsvFileLayer {
 public:
  int open(const std::string& path, std::string& reason) override {
    ignoreFileSizeSignal();
    if (path == "-") return STDOUT_FILENO;
    int fd = -1;
    do {
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) reason = std::strerror(errno);
    return fd;
  }
  std::optional<std::int64_t> regularFileSize(int fd) override {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
  }
  std::int64_t write(int fd, const char* data, std::size_t size, std::string& reason) override {
    if (beyondFileSizeLimit(fd, size)) {
      reason = std::strerror(EFBIG);
      return -1;
    }
    ssize_t n = -1;
    do {
      n = ::write(fd, data, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) reason = std::strerror(errno);
    return n;
  }
  std::int64_t endOfFile(int fd) override {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
  }
  std::int64_t position(int fd) override {
    return static_cast<std::int64_t>(::lseek(fd, 0, SEEK_CUR));
  }
  bool truncate(int fd, std::int64_t size) override { return ::ftruncate(fd, size) == 0; }
  void close(int fd) override { ::close(fd); }
};

}  // namespace

CsvFileLayer& systemCsvFileLayer() {
  static PosixCsvFileLayer layer;
  return layer;
}

}  // namespace qtm614::csvlog
