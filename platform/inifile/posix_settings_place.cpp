// The settings place on POSIX systems: the XDG base directory rule for the per-user folder.

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/inifile/posix_support.h"
#include "platform/inifile/settings_place_system.h"

namespace qtm614 {
namespace {

bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string withSlash(const std::string& folder) {
  return folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

// Beside the package's other shared files, so that nothing extra lands in the bin folder.
const char kInstalledMarkerPlace[] = "../share/qtm614/qtm614-installed.txt";
const char kShippedDefaultPlace[] = "../share/qtm614/QTM614ini-default.txt";

std::string systemEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

namespace ini {

// $XDG_CONFIG_HOME when it is an absolute path (the rule ignores any other), else ~/.config.
UserFolder userSettingsFolder(const EnvironmentLookup& environment) {
  const std::string configHome = environment("XDG_CONFIG_HOME");
  if (isAbsolute(configHome)) return {withSlash(configHome) + "qtm614/", {}};
  const std::string home = environment("HOME");
  if (isAbsolute(home)) return {withSlash(home) + ".config/qtm614/", {}};
  return {{}, "neither XDG_CONFIG_HOME nor HOME names the user's own folder"};
}

// "/usr/bin/../share/..." as "/usr/share/...": the executable's path has its links resolved.
std::string fromExecutableFolder(const std::string& executableFolder, const char* relative) {
  return std::filesystem::path(executableFolder + relative).lexically_normal().string();
}

}  // namespace ini

std::string readmePointer(const std::string& executableFolder, bool installed) {
  (void)executableFolder;
  return installed ? "How to use QTM614: /usr/share/doc/qtm614/README.md"
                   : "How to use QTM614: README.md in its source folder";
}

bool pathExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> makeFolders(const std::string& folder) {
  // Each missing folder on the way, parents first; 0700 as the XDG rule asks of the folders it
  // names, and private is right for one user's settings too.
  for (std::size_t end = folder.find('/', 1); end != std::string::npos;
       end = folder.find('/', end + 1)) {
    const std::string part = folder.substr(0, end);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      return part + ": " + ini::posix::systemReason(errno);
    }
  }
  if (folder.back() != '/' && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return folder + ": " + ini::posix::systemReason(errno);
  }
  return std::nullopt;
}

}  // namespace qtm614
