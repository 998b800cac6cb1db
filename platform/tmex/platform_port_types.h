#pragma once
// The port types and port numbers that depend on the system the library is built for. Each system
// has its own source file (platform_port_types_posix.cpp, platform_port_types_windows.cpp), which
// platform/tmex/CMakeLists.txt picks.

#include <cstdint>
#include <map>

#include "platform/tmex/port_driver.h"

namespace qtm614::tmex {

// Adds the system's own port types to the table of built-in ones.
void addPlatformPortTypes(std::map<std::int16_t, PortFactory>& table);

// The factory of every port type without an entry of its own; empty where there is none (the
// session start then answers -201).
PortFactory platformFallbackPortType();

}  // namespace qtm614::tmex
