#include "platform/gui/executable_folder.h"

#include <utility>

#include "platform/gui/application.h"

namespace qtm614 {
namespace {

std::optional<std::string>& folderOverride() {
  static std::optional<std::string> folder;
  return folder;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// An empty folder stays empty: it stands for an executable whose folder cannot be found.
std::string withSeparator(std::string folder) {
  if (!folder.empty() && !isSeparator(folder.back())) folder += '/';
  return folder;
}

}  // namespace

std::string executableFolder() {
  if (folderOverride()) return *folderOverride();
  if (!hasBackend()) return {};
  // The full path of the executable with its file name cut off; the separator stays.
  const std::string path = backend().executablePath();
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

void overrideExecutableFolder(std::optional<std::string> folder) {
  folderOverride() = folder ? std::optional(withSeparator(std::move(*folder))) : std::nullopt;
}

}  // namespace qtm614
