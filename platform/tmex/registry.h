#pragma once
// The registry of port types: port type -> factory. The built-in types live in registry.cpp;
// tests and tools may register more at run time and bind port numbers to device paths.

#include <cstdint>
#include <string>

#include "platform/tmex/bus_master.h"
#include "platform/tmex/port_driver.h"

namespace qtm614::tmex {

// Registers (or replaces) a port type whose sessions are composed over a bus master.
void registerBusMasterType(std::int16_t portType, BusMasterFactory factory);
// Registers (or replaces) a port type that answers the entry points itself.
void registerPortType(std::int16_t portType, PortFactory factory);
// Removes a run-time registration; a built-in type comes back if it was replaced. Open sessions
// of that type are ended.
void unregisterPortType(std::int16_t portType);
// The factory of a port type, or an empty function when none is registered.
PortFactory findPortType(std::int16_t portType);

// Binds a port number of a port type to a device path (for example a pseudo-terminal), which the
// factory then receives as PortRequest::devicePath. An empty path removes the binding.
void bindPortPath(std::int16_t portType, std::int16_t portNum, const std::string& path);
// The bound path, else standardSerialPath(portNum) for serial types, else empty.
std::string devicePathFor(std::int16_t portType, std::int16_t portNum);

// Removes every path binding. Registrations stay: whoever added one removes it.
void resetRegistry();

}  // namespace qtm614::tmex
