#pragma once
// The registry of port types: the system's table of the adapters' descriptors
// (adapter_table_posix.cpp, adapter_table_windows.cpp), plus port types that tests and tools
// register at run time, and port numbers bound to device paths.

#include <cstdint>
#include <span>
#include <string>

#include "platform/tmex/adapter_descriptor.h"
#include "platform/tmex/bus_master.h"
#include "platform/tmex/port_driver.h"

namespace qtm614::tmex {

// The built-in port types, in port-type order.
std::span<const AdapterDescriptor* const> builtInAdapters();
// The built-in descriptor of a port type, or nullptr.
const AdapterDescriptor* findAdapter(std::int16_t portType);
// The adapter of every type outside the table (the vendor's library on Windows), or nullptr.
const AdapterDescriptor* fallbackAdapter();

// A device-path rule for run-time registrations (null: the port numbers name no device).
using DevicePathRule = std::string (*)(std::int16_t portNum);

// Registers (or replaces) a port type whose sessions are composed over a bus master.
void registerBusMasterType(std::int16_t portType, BusMasterFactory factory,
                           DevicePathRule devicePath = nullptr);
// Registers (or replaces) a port type that answers the entry points itself.
void registerPortType(std::int16_t portType, PortFactory factory,
                      DevicePathRule devicePath = nullptr);
// Removes a run-time registration; a built-in type comes back if it was replaced. Open sessions
// of that type are ended.
void unregisterPortType(std::int16_t portType);
// The factory of a port type, or an empty function when none is registered.
PortFactory findPortType(std::int16_t portType);

// Binds a port number of a port type to a device path (for example a pseudo-terminal), which the
// factory then receives as PortRequest::devicePath. An empty path removes the binding.
void bindPortPath(std::int16_t portType, std::int16_t portNum, const std::string& path);
// The bound path, else the path rule of the registration in force (a run-time one first, then
// the descriptor's), else empty.
std::string devicePathFor(std::int16_t portType, std::int16_t portNum);

// Removes every path binding. Registrations stay: whoever added one removes it.
void resetRegistry();

}  // namespace qtm614::tmex
