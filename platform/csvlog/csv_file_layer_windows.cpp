/*
 * Implements the CSV log's file calls on the C runtime's descriptors, with 64-bit sizes and
 * offsets. Opening and writing report errno's text as the reason for a failure; the other calls
 * only signal it. The single layer object holds no state of its own.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/csvlog/csv_file_layer.h"

namespace qtm614::csvlog {
namespace {

// The C runtime's descriptors: _O_APPEND moves to the end before each write.
class WindowsCsvFileLayer : public CsvFileLayer {
 public:
  int open(const std::string& path, std::string& reason) override {
    if (path == "-") {
      // The lines carry their own CR LF: no translation of LF into another CR LF.
      ::_setmode(1, _O_BINARY);
      return 1;
    }
    // The permission flags matter only when the call creates the file.
    const int fd =
        ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) reason = std::strerror(errno);
    return fd;
  }
  std::optional<std::int64_t> regularFileSize(int fd) override {
    struct _stati64 st {};
    // A pipe or console gives nullopt, which CsvLog takes as a reason to write the header.
    if (::_fstati64(fd, &st) != 0 || (st.st_mode & _S_IFREG) == 0) return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
  }
  std::int64_t write(int fd, const char* data, std::size_t size, std::string& reason) override {
    // A short count is passed on as it is; CsvLog compares it with the length it asked for and
    // deals with the partial line.
    const int n = ::_write(fd, data, static_cast<unsigned>(size));
    if (n < 0) reason = std::strerror(errno);
    return n;
  }
  std::int64_t endOfFile(int fd) override {
    struct _stati64 st {};
    if (::_fstati64(fd, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
  }
  std::int64_t position(int fd) override { return ::_lseeki64(fd, 0, SEEK_CUR); }
  // _chsize_s returns 0 on success and an error code otherwise.
  bool truncate(int fd, std::int64_t size) override { return ::_chsize_s(fd, size) == 0; }
  void close(int fd) override { ::_close(fd); }
};

}  // namespace

CsvFileLayer& systemCsvFileLayer() {
  static WindowsCsvFileLayer layer;
  return layer;
}

}  // namespace qtm614::csvlog
