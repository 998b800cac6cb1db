#pragma once
// What the suites inside the test kernel use: the scanner run as a program (as root or as
// another user), sysfs files, and the program's reading cycle through the eight entry points.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/tmex/rom_id.h"
#include "tests/support/reading_sequence.h"

namespace qtm614::kernel_tests {

inline constexpr uid_t kNobody = 65534;
inline constexpr int kPortType = 20;

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// qtm614-scan with these arguments; as `uid` (and its group) when given.
ProgramRun runScan(const std::vector<std::string>& args, std::optional<uid_t> uid = std::nullopt);
// qtm614-log with these arguments, ended with SIGTERM as soon as its standard output holds
// `outputLines` lines (or 20 s have passed); as `uid` when given. The status is -1 when it did
// not exit within 5 s of the signal (it is then killed).
ProgramRun runLoggerUntil(const std::vector<std::string>& args, std::size_t outputLines,
                          std::optional<uid_t> uid = std::nullopt);
// Runs `body` in a child process as `uid`: its return value, or -1 when it did not return.
int inChildAs(uid_t uid, const std::function<int()>& body);

std::string readText(const std::string& path);
bool writeText(const std::string& path, const std::string& text);
// The non-empty lines of a text.
std::vector<std::string> lines(const std::string& text);

// TMExtendedStartSession on master `master`, then TMSetup; the session handle (0 on failure)
// and TMSetup's answer.
struct OpenedSession {
  std::int32_t handle = 0;
  std::int16_t setup = 0;
};
OpenedSession openSession(int master);

// One reading as the program takes it, without waiting for the conversion: the simulated chips
// convert at once.
testing::ReadingRecord readOnce(std::int32_t session, tmex::RomId rom);
// The temperature a scratchpad holds, in sixteenths of a degree (DS18S20 with COUNT_REMAIN).
std::int32_t scratchpadSixteenths(tmex::RomId rom, const std::array<std::uint8_t, 9>& pad);

// The master's directory in sysfs, /sys/bus/w1/devices/w1_bus_masterN.
std::string masterDirectory(int master);

}  // namespace qtm614::kernel_tests
