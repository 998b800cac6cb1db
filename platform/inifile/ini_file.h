#pragma once
// A settings file in INI syntax. Reading: section and key names match without regard to letter
// case, blanks around keys and values are ignored, a value in matching quotes is read without
// them, a present-but-empty value reads as empty and a missing one as the caller's default.
// Writing: every write reaches the disk at once, through a temporary file in the same folder that
// is renamed over the old one, keeping the file's order, its other sections, keys and lines.

#include <optional>
#include <string>
#include <vector>

namespace qtm614 {

struct IniError {
  std::string path;
  std::string reason;  // the system's reason, e.g. "Permission denied"
  // "<path>: <reason>"
  std::string message() const { return path + ": " + reason; }
};

class IniFile {
 public:
  // Reads the file at path. A missing file is an empty file, not an error; a file that exists
  // but cannot be read leaves loadError() set.
  explicit IniFile(std::string path);

  const std::string& path() const { return path_; }
  const std::optional<IniError>& loadError() const { return loadError_; }

  std::string readString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;

  // Sets the value and writes the whole file to disk. CR and LF are removed from the value so
  // that no value can add lines. Fails (and leaves the old file intact) when the file cannot be
  // written, and also when it existed but could not be read, so as not to overwrite it.
  std::optional<IniError> writeString(const std::string& section, const std::string& key,
                                      const std::string& value);

 private:
  std::string path_;
  std::optional<IniError> loadError_;
  std::vector<std::string> lines_;  // the file's lines as they stand, without line ends
};

}  // namespace qtm614
