#pragma once
// What the logger's tests share: a file layer that counts write calls in front of the system's,
// and the CSV lines of a file split up.

#include <string>
#include <vector>

#include "platform/csvlog/csv_file_layer.h"

namespace qtm614::logger::testing {

// Forwards to the system's layer; remembers every write call's bytes.
class CountingFileLayer : public csvlog::CsvFileLayer {
 public:
  int open(const std::string& path, std::string& reason) override {
    return system().open(path, reason);
  }
  std::optional<std::int64_t> regularFileSize(int fd) override {
    return system().regularFileSize(fd);
  }
  std::int64_t write(int fd, const char* data, std::size_t size, std::string& reason) override {
    writes.emplace_back(data, size);
    return system().write(fd, data, size, reason);
  }
  std::int64_t endOfFile(int fd) override { return system().endOfFile(fd); }
  std::int64_t position(int fd) override { return system().position(fd); }
  bool truncate(int fd, std::int64_t size) override { return system().truncate(fd, size); }
  void close(int fd) override { system().close(fd); }

  std::vector<std::string> writes;

 private:
  static csvlog::CsvFileLayer& system() { return csvlog::systemCsvFileLayer(); }
};

// The file's lines without their CR LF; a last piece without CR LF comes as "<partial>...".
inline std::vector<std::string> csvLines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < content.size()) {
    const std::size_t end = content.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back("<partial>" + content.substr(at));
      break;
    }
    lines.push_back(content.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

}  // namespace qtm614::logger::testing
