/*
 * Wraps the Win32 file calls so that failure is a false result with the reason left in the
 * thread's last error, to be fetched before another call changes it.
 */
#include "platform/inifile/win32_support.h"

#include "platform/winapi/error_text.h"

namespace qtm614::ini::win32 {
namespace {

bool seek(HANDLE file, std::uint64_t offset) {
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) != 0;
}

}  // namespace

std::string lastErrorReason() { return winapi::errorText(GetLastError()); }

FileHandle::~FileHandle() {
  if (valid()) CloseHandle(handle_);
}

bool FileHandle::close() {
  const bool ok = CloseHandle(handle_) != 0;
  // Keeps the destructor from closing the same handle twice.
  handle_ = INVALID_HANDLE_VALUE;
  return ok;
}

bool writeAllAt(HANDLE file, std::string_view content, std::uint64_t offset) {
  if (!seek(file, offset)) return false;
  std::size_t done = 0;
  while (done < content.size()) {
    // WriteFile counts in 32 bits, so long content goes in pieces of at most 1 MiB.
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1 << 20));
    DWORD written = 0;
    if (!WriteFile(file, content.data() + done, chunk, &written, nullptr)) return false;
    // A successful write of nothing would repeat this loop forever.
    if (written == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    done += written;
  }
  return true;
}

// Appends, so the caller passes an empty string.
bool readWhole(HANDLE file, std::string& content) {
  if (!seek(file, 0)) return false;
  char buffer[8192];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return false;
    if (got == 0) return true;
    content.append(buffer, got);
  }
}

bool setLength(HANDLE file, std::uint64_t length) {
  return seek(file, length) && SetEndOfFile(file) != 0;
}

}  // namespace qtm614::ini::win32
