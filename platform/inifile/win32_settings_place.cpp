// The settings place on Windows: the per-user folder under %APPDATA%.

#include <windows.h>

#include "platform/inifile/settings_place_system.h"
#include "platform/winapi/error_text.h"
#include "platform/winapi/wide_text.h"

namespace qtm614 {
namespace {

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

// Beside the executable, where the installer puts everything it installs.
const char kInstalledMarkerPlace[] = "qtm614-installed.txt";
const char kShippedDefaultPlace[] = "QTM614ini-default.txt";

std::string systemEnvironment(const char* name) {
  const std::wstring wideName = winapi::widen(name);
  const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  value.resize(length < size ? length : 0);
  return winapi::narrow(value);
}

namespace ini {

UserFolder userSettingsFolder(const EnvironmentLookup& environment) {
  const std::string appData = environment("APPDATA");
  if (appData.empty()) return {{}, "the variable APPDATA names no application data folder"};
  const char last = appData.back();
  return {appData + (last == '\\' || last == '/' ? "" : "\\") + "QTM614\\", {}};
}

std::string fromExecutableFolder(const std::string& executableFolder, const char* relative) {
  return executableFolder + relative;
}

}  // namespace ini

std::string readmePointer(const std::string& executableFolder, bool installed) {
  // The zip and the installer both put README.txt beside the program.
  if (installed || pathExists(executableFolder + "README.txt")) {
    return "How to use QTM614: README.txt beside the program";
  }
  return "How to use QTM614: README.md in its source folder";
}

bool pathExists(const std::string& path) {
  return GetFileAttributesW(winapi::widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::string> makeFolders(const std::string& folder) {
  const std::wstring wide = winapi::widen(folder);
  // Each missing folder on the way, parents first; a drive ("C:") or a share exists already.
  for (std::size_t end = 1; end <= wide.size(); ++end) {
    if (end != wide.size() && !isSeparator(wide[end])) continue;
    if (isSeparator(wide[end - 1])) continue;
    const std::wstring part = wide.substr(0, end);
    if (GetFileAttributesW(part.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    if (CreateDirectoryW(part.c_str(), nullptr)) continue;
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS)
      return winapi::narrow(part) + ": " + winapi::errorText(error);
  }
  return std::nullopt;
}

}  // namespace qtm614
