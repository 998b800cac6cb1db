/*
 * Makes up names for temporary files and clears away those that earlier saves left behind. The
 * sweep narrows its candidates step by step: a wildcard search, the exact name form, the file's
 * kind, its age and last its owner. A file that fails a test, or whose owner cannot be read,
 * stays.
 */
#include "platform/inifile/win32_temp_files.h"

#include <aclapi.h>

#include <random>
#include <vector>

#include "platform/inifile/temp_file_names.h"

namespace qtm614::ini::win32 {
namespace {

// FILETIME counts 100-nanosecond steps.
constexpr ULONGLONG kStaleAfter = 60ULL * 10'000'000ULL;

ULONGLONG ticksOf(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The owners that files this user creates get: the token's user, and the owner the token gives
// new objects, which differs for an elevated administrator (the Administrators group).
class ThisUsersOwners {
 public:
  // If the token cannot be opened both buffers stay empty, includes() is then false for every
  // owner, and nothing gets deleted.
  ThisUsersOwners() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    user_ = tokenInformation(token, TokenUser);
    defaultOwner_ = tokenInformation(token, TokenOwner);
    CloseHandle(token);
  }

  // The SIDs lie inside the same buffers as the structures pointing to them. An empty buffer means
  // the query failed, so it is tested before its pointer is followed.
  bool includes(PSID owner) const {
    const auto* user = reinterpret_cast<const TOKEN_USER*>(user_.data());
    const auto* defaultOwner = reinterpret_cast<const TOKEN_OWNER*>(defaultOwner_.data());
    return (!user_.empty() && EqualSid(owner, user->User.Sid)) ||
           (!defaultOwner_.empty() && EqualSid(owner, defaultOwner->Owner));
  }

 private:
  static std::vector<unsigned char> tokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
    DWORD size = 0;
    // Called without a buffer only to learn the size needed.
    GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<unsigned char> information(size);
    if (size == 0 || !GetTokenInformation(token, kind, information.data(), size, &size)) {
      information.clear();
    }
    return information;
  }

  std::vector<unsigned char> user_;
  std::vector<unsigned char> defaultOwner_;
};

bool ownedBy(const ThisUsersOwners& owners, const std::wstring& path) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                            nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  // owner points into descriptor, so the comparison must come before LocalFree.
  const bool owned = owner != nullptr && owners.includes(owner);
  LocalFree(descriptor);
  return owned;
}

}  // namespace

std::wstring tempFileName(const std::wstring& folder, const std::wstring& fileName) {
  // The process id keeps two copies started in the same tick from drawing the same names. A clash
  // is still possible, so the caller creates the file with CREATE_NEW and tries another name.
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
  const ThisUsersOwners owners;
  do {
    // The wildcard also matches longer or differently ended names, which may be the user's own.
    if (!isOurTempFile<wchar_t>(found.cFileName, fileName)) continue;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      continue;
    }
    // Adding to the file's time, rather than subtracting from now, avoids unsigned wrap-around
    // when the file is newer than now; such a file stays.
    if (ticksOf(found.ftLastWriteTime) + kStaleAfter >= ticksOf(now)) continue;
    // Another user's file stays, whatever the folder lets this user do: it may be that user's
    // save in progress or their own file, and is no leftover of ours.
    const std::wstring path = folder + L"\\" + found.cFileName;
    if (ownedBy(owners, path)) DeleteFileW(path.c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace qtm614::ini::win32
