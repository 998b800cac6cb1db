#pragma once
// The in-place rewrite of a file whose folder refuses new files but which is itself writable.

#include <optional>
#include <string>
#include <string_view>

namespace qtm614::ini::posix {

// Rewrites the file's content in place. A failure the system reports (a full disk, a file-size
// limit) leaves the old bytes: the new space is taken before any old byte changes, the file is
// cut to a shorter length only after everything else has worked, and the old bytes are put back
// on any failure. A crash half-way is not survived: there is no second file to fall back on.
// Returns the reason on failure.
std::optional<std::string> writeInPlace(const std::string& path, std::string_view content);

}  // namespace qtm614::ini::posix
