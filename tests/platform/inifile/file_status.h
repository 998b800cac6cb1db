#pragma once
// What the settings-file tests check of a file besides its bytes: its permissions and whether it
// is still the same file (its inode).

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace qtm614::testing {

// Permission bits only; 0 when the file cannot be reached.
inline mode_t modeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

inline ino_t inodeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_ino;
}

}  // namespace qtm614::testing
