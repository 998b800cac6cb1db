#pragma once
// Port type 5 for the registry: DS2480B serial adapters on the serial ports of this system.

#include "platform/tmex/adapter_descriptor.h"

namespace qtm614::ds2480b {

const tmex::AdapterDescriptor& ds2480bAdapter();

}  // namespace qtm614::ds2480b
