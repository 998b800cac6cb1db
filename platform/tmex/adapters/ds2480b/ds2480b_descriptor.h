#pragma once
// The DS2480B serial adapters on the serial ports of this system, for the registry: port type 5,
// the vendor's number for them, and port type 105, which no vendor adapter uses, so that this
// driver can be chosen even where the vendor's library serves type 5.

#include "platform/tmex/adapter_descriptor.h"

namespace qtm614::ds2480b {

const tmex::AdapterDescriptor& ds2480bAdapter();
const tmex::AdapterDescriptor& ownDs2480bAdapter();

}  // namespace qtm614::ds2480b
