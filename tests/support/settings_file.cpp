/*
 * Builds a settings file in stages: values become lines, lines become one CR LF text, and that
 * text is written in a single call. A test can change the list of lines before it is written.
 */
#include "tests/support/settings_file.h"

#include "tests/support/file_contents.h"

namespace qtm614::testing {

std::vector<std::string> settingsLines(const SettingsValues& values) {
  // The empty entries become bare CR LF lines between the sections.
  return {"[Port]",
          "Number=" + values.port,
          "AdapterType=" + values.adapterType,
          "",
          "[Chip]",
          "ID-Chip A=" + values.chipId,
          "",
          "[Timings]",
          "Tture Conversion Allowance=" + values.waitMs,
          "Secs Between Reads=" + values.secs,
          "",
          "[View]",
          "Show Raw Values=" + values.showRaw};
}

std::vector<std::string> simulatedNetwork1Settings() { return settingsLines(SettingsValues{}); }

std::string crlfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

bool writeSettingsFile(const std::string& path, const std::vector<std::string>& lines) {
  return writeFile(path, crlfLines(lines));
}

}  // namespace qtm614::testing
