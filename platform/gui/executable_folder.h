#pragma once
// The folder of the running executable, ending in a path separator; "" when the system does not
// tell where the executable is. Tests point it elsewhere.

#include <optional>
#include <string>

namespace qtm614 {

std::string executableFolder();
// Makes executableFolder() return folder (a trailing separator is added if missing, and "" stays
// ""); nullopt restores the real folder.
void overrideExecutableFolder(std::optional<std::string> folder);

}  // namespace qtm614
