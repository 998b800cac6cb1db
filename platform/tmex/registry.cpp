// The one table of port types. Built-in types are listed in builtInPortTypes(); tests and tools
// add theirs at run time.

#include "platform/tmex/registry.h"

#include <map>
#include <utility>

#include "platform/tmex/adapters/ds2480b/ds2480b_bus_master.h"
#include "platform/tmex/adapters/simulated/simulated_port.h"
#include "platform/tmex/composed_driver.h"
#include "platform/tmex/platform_port_types.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/session_table.h"

namespace qtm614::tmex {
namespace {

std::map<std::int16_t, PortFactory> builtInPortTypes() {
  std::map<std::int16_t, PortFactory> table;
  table[kSimulatedPortType] = composedPortFactory(&simulated::openSimulatedBusMaster);
  // Our DS2480B driver under a type of its own on every system, so that it can be chosen even
  // where the vendor's library serves type 5.
  table[kOurDs2480bPortType] = composedPortFactory(&ds2480b::openDs2480bBusMaster);
  addPlatformPortTypes(table);
  return table;
}

struct Registry {
  std::map<std::int16_t, PortFactory> builtIn = builtInPortTypes();
  std::map<std::int16_t, PortFactory> added;
  PortFactory fallback = platformFallbackPortType();
  std::map<std::pair<std::int16_t, std::int16_t>, std::string> paths;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void registerBusMasterType(std::int16_t portType, BusMasterFactory factory) {
  registerPortType(portType, composedPortFactory(std::move(factory)));
}

void registerPortType(std::int16_t portType, PortFactory factory) {
  registry().added[portType] = std::move(factory);
}

void unregisterPortType(std::int16_t portType) {
  if (registry().added.erase(portType) > 0) endSessionsOfPortType(portType);
}

PortFactory findPortType(std::int16_t portType) {
  const Registry& r = registry();
  if (const auto it = r.added.find(portType); it != r.added.end()) return it->second;
  if (const auto it = r.builtIn.find(portType); it != r.builtIn.end()) return it->second;
  return r.fallback;
}

void bindPortPath(std::int16_t portType, std::int16_t portNum, const std::string& path) {
  if (path.empty()) {
    registry().paths.erase({portType, portNum});
  } else {
    registry().paths[{portType, portNum}] = path;
  }
}

std::string devicePathFor(std::int16_t portType, std::int16_t portNum) {
  const Registry& r = registry();
  if (const auto it = r.paths.find({portType, portNum}); it != r.paths.end()) return it->second;
  if (portType == kSimulatedPortType) return {};
  return standardSerialPath(portNum);
}

void resetRegistry() { registry().paths.clear(); }

}  // namespace qtm614::tmex
