#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace qtm614::testing {
namespace fs = std::filesystem;

namespace {

// The system's temporary folder ($TMPDIR, else /tmp), or a reason why there is none.
std::string temporaryRoot() {
  std::error_code error;
  const fs::path root = fs::temp_directory_path(error);
  if (error) throw std::runtime_error("no temporary folder: " + error.message());
  return root.string();
}

}  // namespace

TempFolder::TempFolder(const std::string& prefix) {
  const std::string pattern = (fs::path(temporaryRoot()) / (prefix + "XXXXXX")).string();
  std::string name = pattern;  // mkdtemp fills in the X's, even when it fails
  if (::mkdtemp(name.data()) == nullptr) {
    const int error = errno;
    throw std::runtime_error("cannot make the temporary folder " + pattern + ": " +
                             std::strerror(error));
  }
  path_ = name;
  std::error_code error;
  fs::permissions(path_, fs::perms(0755), error);
  if (error) {
    const std::string reason = error.message();
    fs::remove(path_, error);
    throw std::runtime_error("cannot open the temporary folder " + path_ + " to others: " + reason);
  }
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms(0755), ignored);
    }
  }
  fs::permissions(path_, fs::perms(0755), ignored);
  fs::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::entries() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qtm614::testing
