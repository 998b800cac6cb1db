#pragma once
// SIGINT and SIGTERM ask the logger to stop: the round in progress ends at a chip boundary, the
// outputs are closed, the program ends with status 0.

namespace qtm614::logger {

// Installs the handlers (for the rest of the run).
void catchStopSignals();
// True once SIGINT or SIGTERM has arrived.
bool stopSignalled();

}  // namespace qtm614::logger
