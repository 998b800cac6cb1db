// Windows: port type 5 is our DS2480B driver on COMn.

#include "platform/tmex/adapters/ds2480b/ds2480b_bus_master.h"
#include "platform/tmex/composed_driver.h"
#include "platform/tmex/platform_port_types.h"
#include "platform/tmex/port_request.h"
#include "platform/tmex/result_codes.h"

namespace qtm614::tmex {

std::string standardSerialPath(std::int16_t portNum) { return windowsSerialPath(portNum); }

void addPlatformPortTypes(std::map<std::int16_t, PortFactory>& table) {
  // Indexing replaces a factory that the table already holds for this type.
  table[kDs2480bPortType] = composedPortFactory(&ds2480b::openDs2480bBusMaster);
}

// The braces give a std::function without a target, which tests false and throws if called, so a
// caller must check it first.
PortFactory platformFallbackPortType() { return {}; }

}  // namespace qtm614::tmex
