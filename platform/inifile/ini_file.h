#pragma once
// A settings file in INI syntax.
//
// Reading: section and key names match without regard to letter case (ASCII letters), blanks
// around keys and values are ignored, a value in matching double or single quotes is read without
// them, a present-but-empty value reads as empty and a missing one as the caller's default. LF,
// CR LF and lone CR line ends, a UTF-8 byte-order mark, blank lines and comment lines (";" or "#")
// are accepted; of duplicate keys the first counts; a section that appears twice reads as one;
// keys before any section line belong to the section named "" and to no other.
//
// Writing: every write reaches the disk at once, through a temporary file in the same folder that
// is renamed over the old one (its permission bits kept), or in place where only the file, not
// its folder, is writable. The file's order, its other sections, keys, comments and unrecognised
// lines stay as they are; a value is replaced in its line, a missing key goes after the last key
// line of its section, a missing section goes at the end after one empty line. Lines end in
// CR LF.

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
  // but cannot be read leaves loadError() set, and every read then gives the default.
  explicit IniFile(std::string path);

  const std::string& path() const { return path_; }
  const std::optional<IniError>& loadError() const { return loadError_; }

  std::string readString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;

  // Sets the value and writes the whole file to disk. CR and LF are removed from the value (and
  // from the names) so that nothing can add lines. Fails when the file cannot be written, leaving
  // the old file and this object as they were; fails also, with loadError(), when the file
  // existed but could not be read, so as not to overwrite it.
  std::optional<IniError> writeString(const std::string& section, const std::string& key,
                                      const std::string& value);

 private:
  std::string path_;
  std::optional<IniError> loadError_;
  std::vector<std::string> lines_;  // the file's lines as they stand, without line ends
  bool byteOrderMark_ = false;      // the file began with one; it is written back
};

}  // namespace qtm614
