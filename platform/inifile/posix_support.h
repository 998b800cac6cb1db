#pragma once
// What the parts of the POSIX file layer share: descriptors that close themselves, whole reads
// and writes, and the system's reasons as text.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace qtm614::ini::posix {

std::string systemReason(int error);

// Closes a descriptor on every path.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, so that a failing close (a delayed write error) can be reported.
  int close();

 private:
  int fd_;
};

// Writes all of content at offset; false, with errno set, when the system takes less.
bool writeAllAt(int fd, std::string_view content, off_t offset);
// Reads from the descriptor's position to the end; false, with errno set, on a failure.
bool readToEnd(int fd, std::string& content);

// A file-size limit signals SIGXFSZ, which ends the process unless it is ignored. Ignored, the
// write fails with EFBIG like any other write error. A handler the program set stays.
void ignoreFileSizeSignal();

}  // namespace qtm614::ini::posix
