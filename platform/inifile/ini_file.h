#pragma once
// A settings file in INI syntax.
//
// Reading: section and key names match without regard to letter case (ASCII letters), blanks
// around keys and values are ignored, a value in matching double or single quotes is read without
// them, a present-but-empty value reads as empty and a missing one as the caller's default. LF,
// CR LF and lone CR line ends, blank lines and comment lines (";" or "#") are accepted; of
// duplicate keys the first counts; a section that appears twice reads as one; keys before any
// section line belong to the section named "" and to no other. A file may be 8-bit text, the
// same after a UTF-8 byte-order mark, or UTF-16 after its byte-order mark (either byte order);
// it is written back in the same form.
//
// Writing: the file's order, its other sections, keys, comments and unrecognised lines stay as
// they are; a key line written holds the key in the file's spelling, "=" and the value; a missing
// key goes after the last key line of its section, a missing section goes at the end after one
// empty line. Lines end in CR LF. A file reaches the disk as a whole, through a temporary file in
// the same folder that is renamed over the old one (its permission bits kept), or in place where
// only the file, not its folder, is writable. A file without its owner's write permission is
// read-only and never written, whoever runs the program.

#include <optional>
#include <string>
#include <vector>

#include "platform/inifile/text_encoding.h"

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
  // but cannot be read, or holds no text this class can write back, leaves loadError() set, and
  // every read then gives the default.
  explicit IniFile(std::string path);
  // The same, but while no file is at path the content comes from the file at startFrom (a
  // shipped default), and save() writes it, with the values set, to path.
  IniFile(std::string path, const std::string& startFrom);

  const std::string& path() const { return path_; }
  const std::optional<IniError>& loadError() const { return loadError_; }

  // The value as this object holds it, set but unsaved values included.
  std::string readString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;

  // Sets the value in this object only; save() writes it. CR and LF are removed from the value
  // (and from the names) so that nothing can add lines. Does nothing after a load error.
  void setString(const std::string& section, const std::string& key, const std::string& value);

  // Writes the whole file as this object holds it, in one replacement. Fails when the file
  // cannot be written, leaving the old file as it was and the values set here still set; fails
  // also, with loadError(), when the file existed but could not be read, so as not to overwrite
  // it.
  std::optional<IniError> save();

  // setString() and save() at once; on failure this object keeps its values from before.
  std::optional<IniError> writeString(const std::string& section, const std::string& key,
                                      const std::string& value);

 private:
  std::optional<IniError> write(const std::vector<std::string>& lines) const;

  std::string path_;
  std::optional<IniError> loadError_;
  std::vector<std::string> lines_;  // the file's lines as they stand, without line ends
  ini::TextEncoding encoding_ = ini::TextEncoding::kBytes;  // the file's; it is written back
};

}  // namespace qtm614
