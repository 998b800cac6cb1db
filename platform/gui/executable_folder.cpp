#include "platform/gui/executable_folder.h"

#include <QCoreApplication>
#include <utility>

namespace qtm614 {
namespace {

std::optional<std::string>& folderOverride() {
  static std::optional<std::string> folder;
  return folder;
}

std::string withSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string executableFolder() {
  if (folderOverride()) return *folderOverride();
  // The full path of the executable with its file name cut off; the separator stays.
  const std::string path = QCoreApplication::applicationFilePath().toStdString();
  return path.substr(0, path.rfind('/') + 1);
}

void overrideExecutableFolder(std::optional<std::string> folder) {
  folderOverride() = folder ? std::optional(withSeparator(std::move(*folder))) : std::nullopt;
}

}  // namespace qtm614
