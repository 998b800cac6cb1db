#pragma once
// Why a serial device could not be opened, worded for the person who plugs the adapter in: the
// common causes (no such device, a device of a group this user is not in, a port that does not
// exist) say what to do, and the system's own text follows in parentheses. One file per system,
// picked by CMake: open_failure_text_posix.cpp and open_failure_text_windows.cpp.

#include <string>

namespace qtm614::ds2480b {

// path as the driver opened it; error and reason as SerialOpenResult holds them.
std::string openFailureText(const std::string& path, int error, const std::string& reason);

}  // namespace qtm614::ds2480b
