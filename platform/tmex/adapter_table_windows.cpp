// Windows: the simulated networks and DS2480B serial adapters on COM ports (under the vendor's
// number and our own).

#include "platform/tmex/adapter_table.h"
#include "platform/tmex/adapters/ds2480b/ds2480b_descriptor.h"
#include "platform/tmex/adapters/simulated/simulated_port.h"

namespace qtm614::tmex {

std::span<const AdapterDescriptor* const> systemAdapterTable() {
  static const AdapterDescriptor* const table[] = {
      &simulated::simulatedAdapter(),
      &ds2480b::ds2480bAdapter(),
      &ds2480b::ownDs2480bAdapter(),
  };
  return table;
}

}  // namespace qtm614::tmex
