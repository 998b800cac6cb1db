#pragma once
// What the settings place takes from each system: posix_settings_place.cpp and
// win32_settings_place.cpp implement it.

#include <string>

#include "platform/inifile/settings_place.h"

namespace qtm614::ini {

// The per-user folder of an installed copy, ending in a separator; "" with the reason when the
// environment names none.
struct UserFolder {
  std::string folder;
  std::string reason;
};
UserFolder userSettingsFolder(const EnvironmentLookup& environment);

// A path relative to the executable's folder, as the user should read it.
std::string fromExecutableFolder(const std::string& executableFolder, const char* relative);

}  // namespace qtm614::ini
