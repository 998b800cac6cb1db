#pragma once
// The in-place rewrite of a file whose folder refuses new files but which is itself writable.

#include <optional>
#include <string>
#include <string_view>

namespace qtm614::ini::win32 {

// Rewrites the file's content in place, in the same order as on POSIX: the new space first, then
// the old bytes, a longer old file cut last, and the old bytes put back on any failure the system
// reports. A crash half-way is not survived. Returns the reason on failure.
std::optional<std::string> writeInPlace(const std::wstring& path, std::string_view content);

}  // namespace qtm614::ini::win32
