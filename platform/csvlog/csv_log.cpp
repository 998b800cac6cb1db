#include "platform/csvlog/csv_log.h"

#include <utility>

namespace qtm614::csvlog {
namespace {

std::string shown(const std::string& path) { return path == "-" ? "standard output" : path; }

}  // namespace

CsvLog::CsvLog(std::string path, std::string header, CsvFileLayer& layer)
    : path_(std::move(path)), header_(std::move(header)), layer_(layer) {}

CsvLog::~CsvLog() { closeFile(); }

void CsvLog::closeFile() {
  if (fd_ >= 0 && path_ != "-") layer_.close(fd_);
  fd_ = -1;
}

std::optional<std::string> CsvLog::open() {
  if (fd_ >= 0) return std::nullopt;
  std::string reason;
  const int fd = layer_.open(path_, reason);
  if (fd < 0) return "cannot open " + shown(path_) + ": " + reason;
  fd_ = fd;
  headerDue_ = true;
  return std::nullopt;
}

std::optional<std::string> CsvLog::writeHeaderIfDue() {
  if (!headerDue_) return std::nullopt;
  // A file that is new or empty gets the header; a pipe or terminal at its start too.
  const std::optional<std::int64_t> size = layer_.regularFileSize(fd_);
  if (!size || *size == 0) {
    if (std::optional<std::string> failed = writeWhole(header_)) return failed;
  }
  headerDue_ = false;
  return std::nullopt;
}

std::optional<std::string> CsvLog::writeWhole(const std::string& text) {
  std::string reason;
  const std::int64_t written = layer_.write(fd_, text.data(), text.size(), reason);
  if (written == static_cast<std::int64_t>(text.size())) return std::nullopt;
  if (written > 0) {
    // Part of the line reached the file: cut it off again, so that only whole lines stay; but
    // only while it is still the file's end, or the cut would take another writer's line.
    const std::int64_t ended = layer_.position(fd_);
    const bool last = ended >= written && ended == layer_.endOfFile(fd_);
    if (last) layer_.truncate(fd_, ended - written);
    reason = "only " + std::to_string(written) + " of " + std::to_string(text.size()) +
             " bytes could be written (a file-size limit or a full disk?)" +
             (last ? "" : "; another writer appended after them, so they stay in the file");
  } else if (written == 0) {
    reason = "nothing could be written";
  }
  return "cannot write to " + shown(path_) + ": " + reason;
}

std::optional<std::string> CsvLog::append(const std::string& line) {
  if (std::optional<std::string> failed = open()) return failed;
  std::optional<std::string> failed = writeHeaderIfDue();
  if (!failed) failed = writeWhole(line);
  // Opened again for the next line: a file that was moved away or a disk that was replaced.
  if (failed) closeFile();
  return failed;
}

}  // namespace qtm614::csvlog
