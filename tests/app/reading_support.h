#pragma once
// What the tests of readings, their triggers and the start-up share: settings files, the lines of
// a memo, deliveries through the event queue (so that the conversion wait's message pump is what
// hands them over) and the driver calls seen after a moment.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "conversions/ttureconversions.h"
#include "platform/gui/memo.h"
#include "platform/tmex/entry_point.h"
#include "platform/tmex/testing/scripted_port.h"
#include "readings/tture_reading_line.h"
#include "tests/support/settings_file.h"
#include "window_fixture.h"

namespace reading_tests {

using qtm614::tmex::EntryPoint;

inline constexpr std::int32_t kNoReading = 2147483647;
using qtm614::testing::kSimulatedNetwork1Chip;

// The usual settings file; the defaults are simulated network 1.
using Settings = qtm614::testing::SettingsValues;

inline std::vector<std::string> linesOf(const qtm614::Memo& memo) {
  std::vector<std::string> lines;
  for (int i = 0; i < memo.lineCount(); ++i) lines.push_back(memo.line(i));
  return lines;
}

inline std::string text(const qtm614::Label* label) { return label->caption(); }
inline std::string text(const qtm614::Button* button) { return button->caption(); }

// The entry points of the calls recorded from index first on.
inline std::vector<EntryPoint> entriesFrom(const qtm614::tmex::ScriptedPort& port,
                                           std::size_t first) {
  std::vector<EntryPoint> entries;
  const auto& calls = port.calls();
  for (std::size_t i = first; i < calls.size(); ++i) entries.push_back(calls[i].entry);
  return entries;
}

// The displayed line of a DS18B20 reading whose raw-values line is rawLine ("" if it is none).
inline std::string lineForRawValues(const std::string& rawLine) {
  unsigned hi = 0;
  unsigned lo = 0;
  if (std::sscanf(rawLine.c_str(), "^^^The raw values from the chip were: %u  %u", &hi, &lo) != 2) {
    return "";
  }
  return ttureReadingLine(
             wRawTtureToCentiK(static_cast<std::uint8_t>(lo), static_cast<std::uint8_t>(hi), 0x28))
      .value_or("");
}

// The calls of one complete reading cycle, in order.
inline std::vector<EntryPoint> fullCycle() {
  std::vector<EntryPoint> cycle = {EntryPoint::Rom,          EntryPoint::StrongAccess,
                                   EntryPoint::TouchByte,    EntryPoint::OneWireLevel,
                                   EntryPoint::OneWireLevel, EntryPoint::Rom,
                                   EntryPoint::Access,       EntryPoint::TouchByte};
  cycle.insert(cycle.end(), 9, EntryPoint::TouchByte);
  return cycle;
}

// A window whose settings are written before it is made. Without a start-up (open() makes the
// windows and opens a session through "< < < Try these settings"), nothing reads by itself.
class ReadingFixture : public WindowFixture {
 protected:
  void makeWith(const Settings& s) {
    writeSettingsLines(qtm614::testing::settingsLines(s));
    makeWindows();
  }
  // Makes the windows and opens a session as "< < < Try these settings" does; no reading yet.
  void open(const Settings& s) {
    makeWith(s);
    w().buTryGetGoingClick();
  }
  // Makes and shows both windows: the first activation runs the start-up.
  void startUp(const Settings& s) {
    makeWith(s);
    showWindows();
  }
  // Queues a click on button: the next message pump delivers it.
  void postClick(qtm614::Button* button) { ui.postClick(*button); }
  // Queues a text typed into box: its change handler runs at the next message pump.
  void postText(qtm614::EditBox* box, const std::string& value) { ui.postType(*box, value); }

  std::vector<std::string> verbose() { return linesOf(*w().meMsgs); }
  std::vector<std::string> concise() { return linesOf(*w().meMsgsConcise); }
  std::vector<std::string> readingLines() { return linesOf(*readings().meReadings); }
};

}  // namespace reading_tests
