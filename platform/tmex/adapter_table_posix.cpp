// Linux: the simulated networks, DS2480B serial adapters (under the vendor's number and our own),
// and the kernel's w1 masters over netlink.

#include "platform/tmex/adapter_table.h"
#include "platform/tmex/adapters/ds2480b/ds2480b_descriptor.h"
#include "platform/tmex/adapters/simulated/simulated_port.h"
#include "platform/tmex/adapters/w1netlink/w1netlink_descriptor.h"

namespace qtm614::tmex {

std::span<const AdapterDescriptor* const> systemAdapterTable() {
  static const AdapterDescriptor* const table[] = {
      &simulated::simulatedAdapter(),
      &ds2480b::ds2480bAdapter(),
      &w1netlink::w1netlinkAdapter(),
      &ds2480b::ownDs2480bAdapter(),
  };
  return table;
}

const AdapterDescriptor* systemFallbackAdapter() { return nullptr; }

}  // namespace qtm614::tmex
