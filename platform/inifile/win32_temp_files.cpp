#include "platform/inifile/win32_temp_files.h"

#include <algorithm>
#include <random>

namespace qtm614::ini::win32 {
namespace {

constexpr std::wstring_view kSuffix = L".saving-";
constexpr std::size_t kRandomLength = 6;
// FILETIME counts 100-nanosecond steps.
constexpr ULONGLONG kStaleAfter = 60ULL * 10'000'000ULL;

std::wstring prefixFor(std::wstring_view fileName) {
  return L"." + std::wstring(fileName) + std::wstring(kSuffix);
}

ULONGLONG ticksOf(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

std::wstring tempFileName(const std::wstring& folder, const std::wstring& fileName) {
  static constexpr wchar_t kLetters[] =
      L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  static std::minstd_rand random(static_cast<unsigned>(GetTickCount() ^ GetCurrentProcessId()));
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kLetters) - 2);
  std::wstring name = folder + L"\\" + prefixFor(fileName);
  for (std::size_t i = 0; i < kRandomLength; ++i) name += kLetters[pick(random)];
  return name;
}

bool isOurTempFile(std::wstring_view entry, std::wstring_view fileName) {
  const std::wstring prefix = prefixFor(fileName);
  if (entry.size() != prefix.size() + kRandomLength || !entry.starts_with(prefix)) return false;
  entry.remove_prefix(prefix.size());
  return std::all_of(entry.begin(), entry.end(), [](wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
  });
}

void removeStaleTempFiles(const std::wstring& folder, const std::wstring& fileName,
                          const FILETIME& now) {
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      FindFirstFileW((folder + L"\\" + prefixFor(fileName) + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!isOurTempFile(found.cFileName, fileName)) continue;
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
