#pragma once
// The one table of port types on this system: one line per adapter folder, in port-type order.
// Each system has its file (adapter_table_posix.cpp, adapter_table_windows.cpp), which
// platform/tmex/CMakeLists.txt picks with the adapter folders it links.

#include <span>

#include "platform/tmex/adapter_descriptor.h"

namespace qtm614::tmex {

std::span<const AdapterDescriptor* const> systemAdapterTable();

}  // namespace qtm614::tmex
