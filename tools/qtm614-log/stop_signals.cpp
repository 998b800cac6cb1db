#include "tools/qtm614-log/stop_signals.h"

#include <csignal>

namespace qtm614::logger {
namespace {

volatile std::sig_atomic_t stopFlag = 0;

extern "C" void onStopSignal(int signal) {
  stopFlag = 1;
  // Some systems reset the handler on delivery; a second signal must still find it.
  std::signal(signal, onStopSignal);
}

}  // namespace

void catchStopSignals() {
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);
}

bool stopSignalled() { return stopFlag != 0; }

}  // namespace qtm614::logger
