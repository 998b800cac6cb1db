#pragma once
// Whole-file reading and writing for small text files, with failures as values: the one part of
// the settings-file code that talks to the system. posix_file_access.cpp implements it.

#include <optional>
#include <string>

namespace qtm614::ini {

struct ReadResult {
  bool exists = false;                // false when there is no file (nothing to read, no error)
  std::string content;                // the bytes read
  std::optional<std::string> reason;  // set when the file exists but cannot be read
};

ReadResult readWholeFile(const std::string& path);

// Replaces the file's content. Usually through a temporary file in the same folder, flushed to
// disk and renamed over the old one, which keeps the old file's permission bits, so that a crash
// leaves either the old or the new content; an earlier crash's temporary file is removed. When
// the folder refuses the temporary file but the file itself is writable, the file is rewritten in
// place instead (a failure reported there restores the old bytes; a crash there is not
// survived). A file without its owner's write permission is read-only and is not replaced,
// whoever runs the program. Returns the reason on failure, with the old file left as it was.
std::optional<std::string> writeWholeFile(const std::string& path, const std::string& content);

}  // namespace qtm614::ini
