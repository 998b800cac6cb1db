#pragma once
// Real files for the settings-file tests: a fresh folder per test, removed afterwards.

#include <string>
#include <string_view>
#include <vector>

namespace qtm614::testing {

class TempFolder {
 public:
  TempFolder();  // under /tmp on POSIX, so that an unprivileged child can reach it
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Names in the folder, sorted (to see that no temporary file was left behind).
  std::vector<std::string> entries() const;

 private:
  std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
// A file's bytes in UTF-16, byte-order mark first.
std::string utf16Bytes(std::u16string_view text, bool bigEndian);

}  // namespace qtm614::testing
