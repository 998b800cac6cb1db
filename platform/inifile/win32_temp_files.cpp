#include "platform/inifile/win32_temp_files.h"

#include <random>

#include "platform/inifile/temp_file_names.h"

namespace qtm614::ini::win32 {
namespace {

// FILETIME counts 100-nanosecond steps.
constexpr ULONGLONG kStaleAfter = 60ULL * 10'000'000ULL;

ULONGLONG ticksOf(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

std::wstring tempFileName(const std::wstring& folder, const std::wstring& fileName) {
  static std::minstd_rand random(static_cast<unsigned>(GetTickCount() ^ GetCurrentProcessId()));
  std::uniform_int_distribution<std::size_t> pick(0, kTempNameLetters.size() - 1);
  std::wstring name = folder + L"\\" + tempNamePrefix<wchar_t>(fileName);
  for (std::size_t i = 0; i < kTempNameRandomLength; ++i) {
    name += static_cast<wchar_t>(kTempNameLetters[pick(random)]);
  }
  return name;
}

void removeStaleTempFiles(const std::wstring& folder, const std::wstring& fileName,
                          const FILETIME& now) {
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      FindFirstFileW((folder + L"\\" + tempNamePrefix<wchar_t>(fileName) + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!isOurTempFile<wchar_t>(found.cFileName, fileName)) continue;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      continue;
    }
    if (ticksOf(found.ftLastWriteTime) + kStaleAfter < ticksOf(now)) {
      DeleteFileW((folder + L"\\" + found.cFileName).c_str());
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace qtm614::ini::win32
