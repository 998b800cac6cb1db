/*
 * Appends each reading to a CSV file and reports the first failure to do so. The configure call
 * decides whether a file exists at all: while file_ is null, append returns at once. A failed
 * write sets a flag that silences later failures, yet each later reading is still tried.
 */
#include "app/reading_log.h"

#include <iostream>

#include "conversions/ttureconversions.h"
#include "platform/csvlog/readings_csv.h"
#include "platform/msgbox/message_box.h"
#include "platform/strtoint/str_to_int.h"

namespace {

bool isAbsolute(const std::string& path) {
  if (path.empty()) return false;
  if (path[0] == '/' || path[0] == '\\') return true;
  // A drive letter: C:\... or C:/...
  return path.size() > 2 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

}  // namespace

void ReadingLog::configure(const std::string& path, const std::string& settingsFolder) {
  file_.reset();
  // A new configuration may report a failure again.
  failureReported_ = false;
  if (path.empty()) return;
  file_ = std::make_unique<qtm614::csvlog::CsvLog>(isAbsolute(path) ? path : settingsFolder + path,
                                                   qtm614::csvlog::kReadingsHeader);
}

void ReadingLog::append(const std::string& chipId, std::uint16_t centiKelvin) {
  if (!file_) return;
  // Characters 15 and 16 hold the family code: an id ending in 28 gives "$28". A shorter id counts
  // as family 00, and text that does not convert is logged as 0.
  const std::string family = chipId.size() >= 16 ? chipId.substr(14, 2) : std::string("00");
  const std::optional<std::int32_t> code = qtm614::strToInt("$" + family);
  const std::string line = qtm614::csvlog::readingsLine(
      qtm614::csvlog::isoTimestampUtc(qtm614::csvlog::systemUtcMillis()), chipId,
      static_cast<std::uint8_t>(code.value_or(0)), sTtureCFrmCentiK(centiKelvin), "ok");
  const std::optional<std::string> failed = file_->append(line);
  if (!failed || failureReported_) return;
  failureReported_ = true;
  const std::string text = "The readings could not be logged: " + *failed +
                           ".\rReadings go on; this is not shown again until the program "
                           "starts again.";
  std::cerr << "qtm614: " << *failed << "\n";
  qtm614::showMessage(text);
}
