#pragma once
// qtm614-log: every chip of a 1-Wire network converted at once, round after round, each reading
// written as a CSV line (and handed to the extension's sink, MQTT where built).

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/csvlog/csv_file_layer.h"
#include "tools/qtm614-log/extension.h"

namespace qtm614::logger {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a port that cannot be opened, an output that cannot work
inline constexpr int kExitUsage = 2;   // a bad argument

// The whole program: arguments, usage text, the rounds until SIGINT or SIGTERM.
int logMain(const std::vector<std::string>& args, const Extension& extension, std::ostream& out,
            std::ostream& err);

// What tests replace: the file layer of the CSV, the time stamps' clock, the stop (instead of
// the signals), a number of rounds after which the run ends (0: none).
struct LogMainHooks {
  csvlog::CsvFileLayer* csvLayer = nullptr;
  std::function<std::int64_t()> utcMillis;
  std::function<bool()> stopRequested;
  std::uint64_t maxRounds = 0;
};
int logMain(const std::vector<std::string>& args, const Extension& extension, std::ostream& out,
            std::ostream& err, const LogMainHooks& hooks);

}  // namespace qtm614::logger
