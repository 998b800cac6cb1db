#pragma once
// The readings as CSV lines (platform/csvlog): each line written at once with one write call.
// A failing file is reported when it starts failing and when it works again, with the count of
// lines lost between; the logger goes on either way.

#include <cstdint>
#include <string>

#include "platform/csvlog/csv_log.h"
#include "tools/qtm614-log/extension.h"
#include "tools/qtm614-log/reading_sink.h"

namespace qtm614::logger {

class CsvSink : public ReadingSink {
 public:
  CsvSink(const std::string& path, LogFunction log,
          csvlog::CsvFileLayer& layer = csvlog::systemCsvFileLayer());
  // Opens the file (header when new or empty): nothing, or why it cannot be opened.
  std::optional<std::string> open();
  void publish(const LoggedReading& reading) override;

  std::uint64_t linesLost() const { return lost_; }

 private:
  csvlog::CsvLog file_;
  LogFunction log_;
  bool failing_ = false;
  std::uint64_t lost_ = 0;
  std::uint64_t lostSinceFailure_ = 0;
};

}  // namespace qtm614::logger
