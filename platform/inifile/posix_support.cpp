/*
 * Reads and writes whole contents through a descriptor, carrying on after partial transfers and
 * interrupted calls. Failures leave errno for the caller to pick up before its next system call.
 */
#include "platform/inifile/posix_support.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace qtm614::ini::posix {

std::string systemReason(int error) { return std::strerror(error); }

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

int Descriptor::close() {
  // fd_ is cleared even when this fails, or the destructor would close a number that may by then
  // belong to another file.
  const int rc = ::close(fd_);
  fd_ = -1;
  return rc;
}

bool writeAllAt(int fd, std::string_view content, off_t offset) {
  std::size_t done = 0;
  while (done < content.size()) {
    // If 4 of 10 bytes are taken, the next call writes the remaining 6 at offset + 4.
    const ssize_t n = ::pwrite(fd, content.data() + done, content.size() - done,
                               offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool readToEnd(int fd, std::string& content) {
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
}

void ignoreFileSizeSignal() {
  struct sigaction current {};
  if (::sigaction(SIGXFSZ, nullptr, &current) != 0) return;
  // With SA_SIGINFO the handler is not held in sa_handler, so the flag is tested first.
  if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace qtm614::ini::posix
