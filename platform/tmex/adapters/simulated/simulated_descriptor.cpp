/*
 * Builds the registry entry for the simulated port type once, on first call, and returns that same
 * object afterwards; it supplies a bus-master factory.
 */
#include "platform/tmex/adapters/simulated/simulated_port.h"
#include "platform/tmex/result_codes.h"

namespace qtm614::tmex::simulated {

const AdapterDescriptor& simulatedAdapter() {
  static const AdapterDescriptor descriptor = [] {
    AdapterDescriptor d;
    d.portType = kSimulatedPortType;
    d.name = "the built-in simulated networks";
    d.numbers = "the network, 1 to 10";
    d.busMaster = &openSimulatedBusMaster;
    return d;
  }();
  return descriptor;
}

}  // namespace qtm614::tmex::simulated
