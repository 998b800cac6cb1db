/*
 * Chooses where the settings file lives: beside the program, or in the user's own folder when the
 * installed marker exists. A refusal comes back with no file chosen.
 */
#include "platform/inifile/settings_place.h"

#include "platform/inifile/settings_place_system.h"

namespace qtm614 {

SettingsPlace findSettingsPlace(const std::string& executableFolder, const std::string& fileName,
                                const EnvironmentLookup& environment) {
  SettingsPlace place;
  if (executableFolder.empty()) {
    place.refusal = "the program's own folder could not be found";
    return place;
  }
  place.installed = pathExists(ini::fromExecutableFolder(executableFolder, kInstalledMarkerPlace));
  if (!place.installed) {
    // Joined without a separator, so executableFolder must end in a slash.
    place.file = executableFolder + fileName;
    return place;
  }
  const ini::UserFolder user = ini::userSettingsFolder(environment);
  if (user.folder.empty()) {
    place.refusal = user.reason;
    return place;
  }
  place.file = user.folder + fileName;
  place.folderToMake = user.folder;
  const std::string shipped = ini::fromExecutableFolder(executableFolder, kShippedDefaultPlace);
  // The shipped default is offered only while the user has no file yet, so it does not stand in
  // for saved settings.
  if (!pathExists(place.file) && pathExists(shipped)) place.startFrom = shipped;
  return place;
}

}  // namespace qtm614
