#pragma once
// Port type 20 for the registry: the bus masters of Linux's w1 subsystem (GPIO, DS2482 over I2C,
// DS2490 USB adapters and others) through the kernel's netlink interface. The port number is the
// kernel's master id, the N of /sys/bus/w1/devices/w1_bus_masterN.

#include "platform/tmex/adapter_descriptor.h"

namespace qtm614::w1netlink {

const tmex::AdapterDescriptor& w1netlinkAdapter();

// The session start: 0 and a diagnostic when the interface cannot be used or the master id is
// not listed.
tmex::PortOpening openW1Session(const tmex::PortRequest& request);
// The masters the kernel lists, for a scanner.
tmex::PortListing listW1Masters();
// /sys/bus/w1/devices/w1_bus_masterN for N >= 1.
std::string w1MasterPath(std::int16_t portNum);

}  // namespace qtm614::w1netlink
