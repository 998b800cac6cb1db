/*
 * Makes a uniquely named folder and removes it again with its contents. The constructor tries
 * random names until one is free, then sets the permissions, and throws if either fails. The
 * destructor first makes the folders writable and then deletes, ignoring errors because a
 * destructor must not throw.
 */
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <random>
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
  // The X's become six random letters and digits; making the folder fails if one of that name
  // exists, and another name is tried.
  static constexpr char kLetters[] =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  static std::mt19937 random(std::random_device{}());
  // Both bounds are inclusive: sizeof is 63 with the closing zero, so 61 is the index of the last
  // of the 62 characters.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string name;
  std::error_code error;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = pattern.substr(0, pattern.size() - 6);
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    // An existing folder gives false without an error, which leads to another name; a real error
    // ends the loop.
    if (fs::create_directory(name, error)) break;
    // An empty name after the loop means that no folder was made.
    name.clear();
    if (error) break;
  }
  if (name.empty()) {
    throw std::runtime_error("cannot make the temporary folder " + pattern + ": " +
                             (error ? error.message() : std::string("every name is taken")));
  }
  path_ = name;
  error.clear();
  // The umask may have narrowed the mode at creation, so it is set explicitly.
  fs::permissions(path_, fs::perms(0755), error);
  if (error) {
    // Saved first, because the remove below overwrites error. The folder is removed here since no
    // destructor runs after a constructor throws.
    const std::string reason = error.message();
    fs::remove(path_, error);
    throw std::runtime_error("cannot open the temporary folder " + path_ + " to others: " + reason);
  }
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Links are skipped because permissions() follows them and would change the target, which may
    // lie outside the folder.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms(0755), ignored);
    }
  }
  // The walk visits only what is inside, not the folder itself.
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
