#pragma once
// The vendor's library for the registry: every port type without a driver of our own.

#include "platform/tmex/adapter_descriptor.h"

namespace qtm614::vendor {

// The port type is -1: the descriptor stands for every type the table does not name.
const tmex::AdapterDescriptor& vendorAdapter();

}  // namespace qtm614::vendor
