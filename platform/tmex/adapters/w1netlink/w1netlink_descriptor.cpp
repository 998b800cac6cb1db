/*
 * Offers the kernel's w1 bus masters as ports: one function opens a session on a master id,
 * another lists the ids for a scanner. Both connect to the kernel afresh on each call and treat a
 * missing channel as failure; opening also requires the id to be in the list that came with the
 * connection. The static descriptor hands both functions and the path rule to the registry by
 * pointer.
 */
#include "platform/tmex/adapters/w1netlink/w1netlink_descriptor.h"

#include <algorithm>
#include <limits>

#include "platform/tmex/adapters/w1netlink/kernel_connection.h"
#include "platform/tmex/adapters/w1netlink/w1_session.h"
#include "platform/tmex/diagnostics.h"
#include "platform/tmex/result_codes.h"

namespace qtm614::w1netlink {
namespace {

// The ids in ascending order, as the listing shows them (the kernel gives them newest first).
std::string listed(std::vector<std::uint32_t> masters) {
  if (masters.empty()) return "the kernel lists no w1 bus master";
  std::sort(masters.begin(), masters.end());
  std::string text = "the kernel lists ";
  for (std::size_t i = 0; i < masters.size(); ++i) {
    text += (i == 0 ? "" : ", ") + std::to_string(masters[i]);
  }
  return text;
}

}  // namespace

std::string w1MasterPath(std::int16_t portNum) {
  // Numbers start at 1 here, so 0 and negative ones give an empty path.
  if (portNum < 1) return {};
  return "/sys/bus/w1/devices/w1_bus_master" + std::to_string(portNum);
}

tmex::PortOpening openW1Session(const tmex::PortRequest& request) {
  KernelConnection kernel = connectToKernel(currentW1System());
  if (!kernel.channel) {
    tmex::reportDiagnostic(kernel.cause, kernel.reason);
    return {};
  }
  const auto master = static_cast<std::uint32_t>(request.portNum);
  // The sign has to be tested on portNum itself: the cast turns -1 into 4294967295, which would
  // then be compared with the kernel's ids like a real one.
  if (request.portNum < 1 ||
      std::find(kernel.masters.begin(), kernel.masters.end(), master) == kernel.masters.end()) {
    tmex::reportDiagnostic(
        "w1netlink.master " + std::to_string(request.portNum),
        "no w1 bus master " + std::to_string(request.portNum) + ": " + listed(kernel.masters));
    return {};
  }
  tmex::PortOpening opening;
  opening.driver = std::make_unique<W1Session>(std::move(kernel.channel), master);
  return opening;
}

tmex::PortListing listW1Masters() {
  KernelConnection kernel = connectToKernel(currentW1System());
  if (!kernel.channel) return tmex::PortListing{false, {}, kernel.reason};
  tmex::PortListing listing{true, {}, {}};
  for (const std::uint32_t id : kernel.masters) {
    // Port numbers are signed 16-bit, so an id such as 40000 is left out; the cast would turn it
    // into -25536.
    if (id >= 1 && id <= std::numeric_limits<std::int16_t>::max()) {
      listing.ports.push_back(static_cast<std::int16_t>(id));
    }
  }
  std::sort(listing.ports.begin(), listing.ports.end());
  return listing;
}

const tmex::AdapterDescriptor& w1netlinkAdapter() {
  static const tmex::AdapterDescriptor descriptor = [] {
    tmex::AdapterDescriptor d;
    d.portType = tmex::kW1NetlinkPortType;
    d.name = "Linux w1 bus masters (GPIO, DS2482, DS2490) over the kernel's netlink interface";
    d.numbers = "the kernel's master id, N of /sys/bus/w1/devices/w1_bus_masterN";
    d.port = &openW1Session;
    d.devicePath = &w1MasterPath;
    d.listPorts = &listW1Masters;
    return d;
  }();
  return descriptor;
}

}  // namespace qtm614::w1netlink
