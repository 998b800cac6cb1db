/*
 * Overwrites an existing file through a single handle, keeping its old content in memory so that a
 * reported failure can be undone.
 */
#include "platform/inifile/win32_in_place.h"

#include <algorithm>

#include "platform/inifile/win32_support.h"

namespace qtm614::ini::win32 {
namespace {

// Puts the old bytes back, as far as the system lets us; the caller reports the first failure.
void restore(HANDLE file, std::string_view old) {
  writeAllAt(file, old, 0);
  setLength(file, old.size());
  FlushFileBuffers(file);
}

}  // namespace

std::optional<std::string> writeInPlace(const std::wstring& path, std::string_view content) {
  // Others may still read the file meanwhile, but not open it for writing.
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return lastErrorReason();
  std::string old;
  if (!readWhole(file.get(), old)) return lastErrorReason();

  // Running out of space shows up here, while the old bytes are untouched and cutting the tail
  // undoes everything. With 100 old bytes and 150 new ones, bytes 100 to 149 go first.
  if (content.size() > old.size()) {
    if (!writeAllAt(file.get(), content.substr(old.size()), old.size()) ||
        !FlushFileBuffers(file.get())) {
      // Kept because the clean-up calls can change the last error.
      const DWORD error = GetLastError();
      setLength(file.get(), old.size());
      FlushFileBuffers(file.get());
      SetLastError(error);
      return lastErrorReason();
    }
  }
  const std::string_view head = content.substr(0, std::min(content.size(), old.size()));
  if (!writeAllAt(file.get(), head, 0) ||
      (content.size() < old.size() && !setLength(file.get(), content.size())) ||
      !FlushFileBuffers(file.get())) {
    const DWORD error = GetLastError();
    restore(file.get(), old);
    SetLastError(error);
    return lastErrorReason();
  }
  // The handle is gone after this, so a failure here is reported without restoring.
  if (!file.close()) return lastErrorReason();
  return std::nullopt;
}

}  // namespace qtm614::ini::win32
