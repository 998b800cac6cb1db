// The registry over the system's table of port types (adapter_table_*.cpp). Tests and tools add
// theirs at run time.

#include "platform/tmex/registry.h"

#include <map>
#include <optional>
#include <utility>

#include "platform/tmex/adapter_table.h"
#include "platform/tmex/composed_driver.h"
#include "platform/tmex/session_table.h"

namespace qtm614::tmex {
namespace {

std::span<const AdapterDescriptor* const> adapterTable() { return systemAdapterTable(); }

struct Registration {
  PortFactory factory;
  DevicePathRule devicePath = nullptr;
};

Registration fromDescriptor(const AdapterDescriptor& d) {
  // A descriptor with a port factory of its own uses it as it is; otherwise its bus master is
  // wrapped into one, and busMaster is not looked at in the first case.
  return {d.port ? d.port : composedPortFactory(d.busMaster), d.devicePath};
}

struct Registry {
  std::map<std::int16_t, Registration> builtIn;
  std::map<std::int16_t, Registration> added;
  std::map<std::pair<std::int16_t, std::int16_t>, std::string> paths;
  std::optional<Registration> fallback;  // every type outside the table, where a system has one

  Registry() {
    for (const AdapterDescriptor* d : adapterTable()) builtIn[d->portType] = fromDescriptor(*d);
    if (const AdapterDescriptor* d = systemFallbackAdapter()) fallback = fromDescriptor(*d);
  }

  // A run-time registration hides a built-in of the same type, and removing it brings the built-in
  // back. The pointer refers into the registry and must not be kept after its entry is erased.
  const Registration* find(std::int16_t portType) const {
    if (const auto it = added.find(portType); it != added.end()) return &it->second;
    if (const auto it = builtIn.find(portType); it != builtIn.end()) return &it->second;
    return fallback ? &*fallback : nullptr;
  }
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

std::span<const AdapterDescriptor* const> builtInAdapters() { return adapterTable(); }

const AdapterDescriptor* fallbackAdapter() { return systemFallbackAdapter(); }

// Looks at the system's table alone: types added at run time and the fallback are not found here.
const AdapterDescriptor* findAdapter(std::int16_t portType) {
  for (const AdapterDescriptor* d : adapterTable()) {
    if (d->portType == portType) return d;
  }
  return nullptr;
}

void registerBusMasterType(std::int16_t portType, BusMasterFactory factory,
                           DevicePathRule devicePath) {
  registerPortType(portType, composedPortFactory(std::move(factory)), devicePath);
}

void registerPortType(std::int16_t portType, PortFactory factory, DevicePathRule devicePath) {
  // A second registration of the same type replaces the first; sessions already open are not ended
  // here.
  registry().added[portType] = Registration{std::move(factory), devicePath};
}

void unregisterPortType(std::int16_t portType) {
  // Sessions end only if an added entry was really removed, so calling this for a purely built-in
  // type leaves its sessions running.
  if (registry().added.erase(portType) > 0) endSessionsOfPortType(portType);
}

PortFactory findPortType(std::int16_t portType) {
  const Registration* r = registry().find(portType);
  // The factory is returned as a copy, so it stays usable even if the type is unregistered
  // afterwards.
  return r != nullptr ? r->factory : PortFactory{};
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
  // A bound path wins over the type's own rule, and is found even if the type has no registration.
  if (const auto it = r.paths.find({portType, portNum}); it != r.paths.end()) return it->second;
  const Registration* reg = r.find(portType);
  if (reg == nullptr || reg->devicePath == nullptr) return {};
  return reg->devicePath(portNum);
}

// Only the path bindings go; types added at run time stay registered.
void resetRegistry() { registry().paths.clear(); }

}  // namespace qtm614::tmex
