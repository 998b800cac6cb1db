/*
 * Appends each reading to the CSV file and keeps two loss counts, one for the sink's lifetime and
 * one for the current outage.
 */
#include "tools/qtm614-log/csv_sink.h"

#include <utility>

#include "platform/csvlog/readings_csv.h"
#include "tools/qtm614-log/logged_reading.h"

namespace qtm614::logger {

CsvSink::CsvSink(const std::string& path, LogFunction log, csvlog::CsvFileLayer& layer)
    : file_(path, csvlog::kReadingsHeader, layer), log_(std::move(log)) {}

std::optional<std::string> CsvSink::open() { return file_.open(); }

void CsvSink::publish(const LoggedReading& reading) {
  const std::optional<std::string> failed = file_.append(csvLine(reading));
  if (failed) {
    ++lost_;
    ++lostSinceFailure_;
    // failing_ is set only after this test, so further failures in the same outage are counted
    // silently.
    if (!failing_) log_(*failed + "; readings are not logged there until it works again");
    failing_ = true;
    return;
  }
  if (failing_) {
    log_("writing to " + (file_.path() == "-" ? std::string("standard output") : file_.path()) +
         " again; " + std::to_string(lostSinceFailure_) + " line(s) lost");
    failing_ = false;
    // The next outage counts from zero; lost_ keeps the total.
    lostSinceFailure_ = 0;
  }
}

}  // namespace qtm614::logger
