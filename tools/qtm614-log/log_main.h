#pragma once
// qtm614-log: every chip of a 1-Wire network converted at once, round after round, each reading
// written as a CSV line (and handed to the extension's sink, MQTT where built).

#include <ostream>
#include <string>
#include <vector>

#include "tools/qtm614-log/extension.h"

namespace qtm614::logger {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a port that cannot be opened, an output that cannot work
inline constexpr int kExitUsage = 2;   // a bad argument

// The whole program: arguments, usage text, the rounds until SIGINT or SIGTERM.
int logMain(const std::vector<std::string>& args, const Extension& extension, std::ostream& out,
            std::ostream& err);

}  // namespace qtm614::logger
