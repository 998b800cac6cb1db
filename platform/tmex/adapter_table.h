#pragma once
// The one table of port types on this system: one line per adapter folder, in port-type order,
// and the adapter that serves every other type (none on Linux, the vendor's library on Windows).
// Each system has its file (adapter_table_posix.cpp, adapter_table_windows.cpp), which
// platform/tmex/CMakeLists.txt picks with the adapter folders it links.

#include <span>

#include "platform/tmex/adapter_descriptor.h"

namespace qtm614::tmex {

std::span<const AdapterDescriptor* const> systemAdapterTable();
// nullptr where a type outside the table has no driver (-201).
const AdapterDescriptor* systemFallbackAdapter();

}  // namespace qtm614::tmex
