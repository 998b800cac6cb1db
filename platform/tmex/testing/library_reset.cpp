/*
 * Ends the sessions first, then rebuilds the simulated networks and clears the registry, so no
 * session outlives either.
 */
#include "platform/tmex/testing/library_reset.h"

#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/registry.h"
#include "platform/tmex/session_table.h"

namespace qtm614::tmex {

void resetLibraryForTests() {
  endAllSessions();
  simulated::resetSimulatedNetworks();
  resetRegistry();
}

}  // namespace qtm614::tmex
