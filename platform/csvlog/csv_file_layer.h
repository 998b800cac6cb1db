#pragma once
// The system calls a CSV log makes, one implementation per system (csv_file_layer_posix.cpp,
// csv_file_layer_windows.cpp); tests put a layer of their own in front (one that counts writes).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qtm614::csvlog {

class CsvFileLayer {
 public:
  virtual ~CsvFileLayer() = default;
  // Opens for appending, creating the file (mode 0644) when it does not exist; "-" is standard
  // output. A descriptor, or -1 with reason set.
  virtual int open(const std::string& path, std::string& reason) = 0;
  // The size of a regular file; nothing for anything else (a pipe, a terminal).
  virtual std::optional<std::int64_t> regularFileSize(int fd) = 0;
  // One write call: the bytes written, or -1 with reason set.
  virtual std::int64_t write(int fd, const char* data, std::size_t size, std::string& reason) = 0;
  // The file's size now, or -1.
  virtual std::int64_t endOfFile(int fd) = 0;
  // Where this descriptor's last write ended, or -1.
  virtual std::int64_t position(int fd) = 0;
  virtual bool truncate(int fd, std::int64_t size) = 0;
  virtual void close(int fd) = 0;
};

// The system's own layer. On POSIX systems it ignores SIGXFSZ the first time a file is opened
// (unless the program installed a handler), so that a file-size limit makes write fail instead
// of ending the process.
CsvFileLayer& systemCsvFileLayer();

}  // namespace qtm614::csvlog
