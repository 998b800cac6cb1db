#pragma once
// Port type 0: the adapter in front of a simulated network, chosen by port number.

#include "platform/tmex/adapter_descriptor.h"
#include "platform/tmex/bus_master.h"

namespace qtm614::tmex::simulated {

// The bus master of network request.portNum; no master (failure 0) outside 1-10.
BusMasterOpening openSimulatedBusMaster(const PortRequest& request);

// Port type 0 for the registry.
const AdapterDescriptor& simulatedAdapter();

}  // namespace qtm614::tmex::simulated
