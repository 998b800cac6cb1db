#pragma once
// Where the settings file lives.
//
// A copy run from its build tree or from an unpacked folder keeps the file beside the executable.
// An installed copy is told apart by a marker file that its package or installer ships at a place
// fixed relative to the executable (never by whether a folder is writable): it keeps the file in
// the user's own folder, made at the first save, and while that file does not exist yet it starts
// from the default file shipped beside the marker.

#include <functional>
#include <optional>
#include <string>

namespace qtm614 {

// The value of an environment variable, "" when it is unset.
using EnvironmentLookup = std::function<std::string(const char* name)>;
std::string systemEnvironment(const char* name);

struct SettingsPlace {
  bool installed = false;    // the marker was found
  std::string file;          // read at start, written at close; "" when no file can be used
  std::string startFrom;     // read instead while `file` does not exist yet ("" for none)
  std::string folderToMake;  // made, with its parents, before the first save ("" for none)
  std::string refusal;       // why no file can be used, when `file` is ""
};

// Relative to the executable's folder: the marker, and the default file shipped beside it.
extern const char kInstalledMarkerPlace[];
extern const char kShippedDefaultPlace[];

// executableFolder ends in a separator, or is "" when the executable's folder is unknown (then
// no file is used: the current folder plays no part).
SettingsPlace findSettingsPlace(const std::string& executableFolder, const std::string& fileName,
                                const EnvironmentLookup& environment = systemEnvironment);

// The line that tells the user where the documentation of this kind of copy is (the label at
// the top of the main window).
std::string readmePointer(const std::string& executableFolder, bool installed);

// True when something (a file or a folder) exists at path.
bool pathExists(const std::string& path);
// Makes the folder and its missing parents, private to the user; the system's reason on failure.
std::optional<std::string> makeFolders(const std::string& folder);

}  // namespace qtm614
