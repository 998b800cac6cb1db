#pragma once
// The logger's run: a session on the port, the chips (given, or found by search and searched for
// again now and then), then rounds of readings on their schedule, each reading handed to every
// sink, until a stop is asked for. After an adapter failure the session is ended and a new one
// started before the next round.

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/qtm614-log/extension.h"
#include "tools/qtm614-log/options.h"
#include "tools/qtm614-log/reading_sink.h"

namespace qtm614::logger {

struct RunSettings {
  LogOptions options;
  std::vector<ReadingSink*> sinks;
  LogFunction log;
  // Milliseconds since 1970 UTC, for the time stamps.
  std::function<std::int64_t()> utcMillis;
  // Asked between rounds, at chip boundaries and while waiting: true ends the run cleanly.
  std::function<bool()> stopRequested;
  // Ends the run after this many rounds; 0: until stopped.
  std::uint64_t maxRounds = 0;
};

// The exit status: 0 after a stop, 1 when the port cannot be opened or no adapter answers.
int runLogger(const RunSettings& settings);

}  // namespace qtm614::logger
