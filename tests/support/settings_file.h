#pragma once
// Settings files as the program keeps them: one section or key a line, each ended by CR LF.

#include <string>
#include <vector>

namespace qtm614::testing {

// The ROM ID of the chip on port 1 of the simulated adapter, as a settings file names it.
inline constexpr char kSimulatedNetwork1Chip[] = "B1017A3C12646128";

// The values of the usual settings file. The defaults are simulated network 1: port 1 of port
// type 0, its chip, an 800 ms conversion allowance, a reading every second, the raw values shown.
struct SettingsValues {
  std::string port = "1";
  std::string adapterType = "0";
  std::string chipId = kSimulatedNetwork1Chip;
  std::string waitMs = "800";
  std::string secs = "1";
  std::string showRaw = "Yes";
};

// The usual file's lines ([Port], [Chip], [Timings] and [View]) with these values.
std::vector<std::string> settingsLines(const SettingsValues& values);
// The usual file for simulated network 1.
std::vector<std::string> simulatedNetwork1Settings();

// The lines as one text, each ended by CR LF.
std::string crlfLines(const std::vector<std::string>& lines);
// Replaces the file at path with the lines, each ended by CR LF; false when it could not.
bool writeSettingsFile(const std::string& path, const std::vector<std::string>& lines);

}  // namespace qtm614::testing
