// The settings file's access on Windows: wide paths throughout, so that folders with names
// outside the system's code page work, and the replacement by one rename.

#include "platform/inifile/file_access.h"
#include "platform/inifile/win32_in_place.h"
#include "platform/inifile/win32_support.h"
#include "platform/inifile/win32_temp_files.h"
#include "platform/winapi/error_text.h"
#include "platform/winapi/wide_text.h"

namespace qtm614::ini {
namespace {

using win32::FileHandle;
using win32::lastErrorReason;

constexpr char kReadOnly[] = "File is read-only";
constexpr int kTempNameTries = 16;

std::size_t lastSeparator(const std::wstring& path) { return path.find_last_of(L"\\/"); }

std::wstring folderOf(const std::wstring& path) {
  const std::size_t at = lastSeparator(path);
  return at == std::wstring::npos ? L"." : path.substr(0, at);
}

std::wstring nameOf(const std::wstring& path) {
  const std::size_t at = lastSeparator(path);
  return at == std::wstring::npos ? path : path.substr(at + 1);
}

// Creates a new temporary file beside the settings file; INVALID_HANDLE_VALUE with the last error
// set when the folder refuses it.
HANDLE createTempFile(const std::wstring& folder, const std::wstring& name,
                      std::wstring& tempPath) {
  for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
    tempPath = win32::tempFileName(folder, name);
    const HANDLE file = CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

ReadResult readWholeFile(const std::string& path) {
  ReadResult result;
  const std::wstring wide = winapi::widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    // No file, or a folder path that passes through a file: there is nothing to read.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_DIRECTORY || error == ERROR_INVALID_NAME) {
      return result;
    }
    result.exists = true;
    result.reason = winapi::errorText(error);
    return result;
  }
  result.exists = true;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    result.reason = winapi::errorText(ERROR_ACCESS_DENIED);
    return result;
  }
  FileHandle file(CreateFileW(wide.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    result.reason = lastErrorReason();
    return result;
  }
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    result.reason = "not a regular file";
    return result;
  }
  if (!win32::readWhole(file.get(), result.content)) {
    result.reason = lastErrorReason();
    result.content.clear();
  }
  return result;
}

std::optional<std::string> writeWholeFile(const std::string& requestedPath,
                                          const std::string& content) {
  const std::wstring path = winapi::widen(requestedPath);
  const DWORD oldAttributes = GetFileAttributesW(path.c_str());
  const bool oldExists = oldAttributes != INVALID_FILE_ATTRIBUTES;
  // The user's way of pinning the settings: the read-only attribute.
  if (oldExists && (oldAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
      (oldAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return kReadOnly;
  }

  const std::wstring folder = folderOf(path);
  const std::wstring name = nameOf(path);
  std::wstring tempPath;
  FileHandle temp(createTempFile(folder, name, tempPath));
  if (!temp.valid()) {
    if (oldExists && GetLastError() == ERROR_ACCESS_DENIED) {
      return win32::writeInPlace(path, content);
    }
    return lastErrorReason();
  }
  // The new file's time is the folder's "now", whatever the clocks of this machine say.
  FILETIME created{};
  if (GetFileTime(temp.get(), nullptr, nullptr, &created)) {
    win32::removeStaleTempFiles(folder, name, created);
  }

  DWORD error = ERROR_SUCCESS;
  if (!win32::writeAllAt(temp.get(), content, 0) || !FlushFileBuffers(temp.get())) {
    error = GetLastError();
  }
  if (!temp.close() && error == ERROR_SUCCESS) error = GetLastError();
  // The new file takes the old one's attributes (archive, system...), not our hidden one.
  const DWORD attributes = oldExists ? oldAttributes : FILE_ATTRIBUTE_NORMAL;
  if (error == ERROR_SUCCESS && !SetFileAttributesW(tempPath.c_str(), attributes)) {
    error = GetLastError();
  }
  // One rename: a crash leaves the old file or the new one, never a mix.
  if (error == ERROR_SUCCESS && !MoveFileExW(tempPath.c_str(), path.c_str(),
                                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
  }
  if (error != ERROR_SUCCESS) {
    SetFileAttributesW(tempPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(tempPath.c_str());
    return winapi::errorText(error);
  }
  return std::nullopt;
}

}  // namespace qtm614::ini
