// A reading as a line at the top of the readings window (and in the readings' CSV file, where the
// settings name one).

#include "app/qtm614u1.h"
#include "readings/readings_window.h"
#include "readings/tture_reading_line.h"

void Tqtm614f1::DisplayTtureReading(std::int32_t liTmpL) {
  const auto line = ttureReadingLine(liTmpL);
  if (!line || ReadingsF1 == nullptr) return;
  ReadingsF1->meReadings->insertLine(0, *line);
  readingLog_.append(sChipID[0].str(), static_cast<std::uint16_t>(liTmpL));
}
