#pragma once
// The system's text for a Win32 error number (GetLastError), as the user would read it.

#include <cstdint>
#include <string>

namespace qtm614::winapi {

// One line of UTF-8 without the trailing line break; "error N" when the system has no text.
std::string errorText(std::uint32_t error);

}  // namespace qtm614::winapi
