#pragma once
// What the parts of the Win32 file layer share: handles that close themselves, whole reads and
// writes at an offset, and the system's reasons as text.

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace qtm614::ini::win32 {

// The system's text for the calling thread's last error.
std::string lastErrorReason();

// Closes a file handle on every path.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Closes now, so that a failing close can be reported.
  bool close();

 private:
  HANDLE handle_;
};

// Writes all of content at offset; false, with the last error set, when the system takes less.
bool writeAllAt(HANDLE file, std::string_view content, std::uint64_t offset);
// Reads from the start to the end; false, with the last error set, on a failure.
bool readWhole(HANDLE file, std::string& content);
// Cuts or extends the file to length.
bool setLength(HANDLE file, std::uint64_t length);

}  // namespace qtm614::ini::win32
