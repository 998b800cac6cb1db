#pragma once
// The folder that a test's run script prepared before starting the program under Wine
// (QTM614_PREPARED_FOLDER, a Unix path), as a Windows path on Wine's drive Z:.

#include <cstdlib>
#include <string>

namespace qtm614::testing {

// Empty when the program was not started by its run script.
inline std::string preparedFolder() {
  const char* unixPath = std::getenv("QTM614_PREPARED_FOLDER");
  if (unixPath == nullptr) return {};
  std::string path = std::string("Z:") + unixPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

}  // namespace qtm614::testing
