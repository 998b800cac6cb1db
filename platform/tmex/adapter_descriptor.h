#pragma once
// What an adapter folder tells the library about itself. Each folder exports one descriptor; each
// system's table of port types (adapter_table_posix.cpp, adapter_table_windows.cpp) lists the
// descriptors it has, the registry (registry.cpp) serves them, and the bus scanner's usage text
// and path rules come from them. Header-only, so that adapters include it without linking the
// core.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tmex/bus_master.h"
#include "platform/tmex/port_driver.h"

namespace qtm614::tmex {

// The ports of a type that exist right now (for a scanner), or why they cannot be listed.
struct PortListing {
  bool ok = false;
  std::vector<std::int16_t> ports;
  std::string reason;  // when !ok
};

struct AdapterDescriptor {
  std::int16_t portType = 0;
  std::string_view name;     // "DS2480B serial adapters"
  std::string_view numbers;  // what a port number means, for usage texts
  // The factory: a bus master that the core composes the entry points over, or a driver that
  // answers the entry points itself. Exactly one is set.
  BusMasterFactory busMaster;
  PortFactory port;
  // The device a port number stands for; empty when the number names none. Null: the type has
  // no devices (the simulated networks).
  std::string (*devicePath)(std::int16_t portNum) = nullptr;
  // A device path may be given instead of a port number (serial types: a pty, a link).
  bool takesDevicePath = false;
  // Null when the type cannot list its ports.
  PortListing (*listPorts)() = nullptr;
};

}  // namespace qtm614::tmex
