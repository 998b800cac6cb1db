#pragma once
// A CSV file that lines are appended to, each line whole: one write call per line on a
// descriptor opened for appending (so that two programs appending to one file interleave lines,
// never bytes), a header only when the file is new or empty, and a line that could be written
// only in part (a file-size limit, a full disk) cut off again, so the file holds whole lines only.

#include <optional>
#include <string>

#include "platform/csvlog/csv_file_layer.h"

namespace qtm614::csvlog {

class CsvLog {
 public:
  // header: the header line with its line end. path "-" is standard output.
  CsvLog(std::string path, std::string header, CsvFileLayer& layer = systemCsvFileLayer());
  ~CsvLog();
  CsvLog(const CsvLog&) = delete;
  CsvLog& operator=(const CsvLog&) = delete;

  // Appends the line (with its line end), opening the file first when it is not open (again
  // after a failure). Nothing on success, else the reason ("cannot write to F: No space left on
  // device"); the line is then not in the file.
  std::optional<std::string> append(const std::string& line);

  // Opens the file now, so that a file that cannot be opened is known at once (the header comes
  // with the first line). Nothing or the reason.
  std::optional<std::string> open();

  const std::string& path() const { return path_; }

 private:
  std::optional<std::string> writeWhole(const std::string& text);
  std::optional<std::string> writeHeaderIfDue();
  void closeFile();

  std::string path_;
  std::string header_;
  CsvFileLayer& layer_;
  int fd_ = -1;
  bool headerDue_ = false;  // the file was opened and not yet written to
};

}  // namespace qtm614::csvlog
