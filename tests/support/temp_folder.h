#pragma once
// A fresh folder for one test under the system's temporary folder, removed with everything in it
// when the test is done.

#include <string>
#include <vector>

namespace qtm614::testing {

class TempFolder {
 public:
  // Makes <temporary folder>/<prefix>XXXXXX, open to other users (0755) so that a test's child
  // running as another user reaches it. Throws std::runtime_error, naming the folder and the
  // reason, when it cannot be made.
  explicit TempFolder(const std::string& prefix = "qtm614-");
  // Gives write permission back to every folder inside (tests take it away) and removes it all.
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }  // without a trailing '/'
  std::string pathWithSlash() const { return path_ + "/"; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Names in the folder, sorted (to see that no temporary file was left behind).
  std::vector<std::string> entries() const;

 private:
  std::string path_;
};

}  // namespace qtm614::testing
