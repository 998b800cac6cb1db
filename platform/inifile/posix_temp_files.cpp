#include "platform/inifile/posix_temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace qtm614::ini::posix {
namespace {

constexpr std::string_view kSuffix = ".saving-";
constexpr std::size_t kRandomLength = 6;  // as mkostemp fills "XXXXXX"
constexpr time_t kStaleAfterSeconds = 60;

std::string prefixFor(std::string_view fileName) {
  return "." + std::string(fileName) + std::string(kSuffix);
}

}  // namespace

std::string tempFileTemplate(const std::string& folder, const std::string& fileName) {
  return folder + "/" + prefixFor(fileName) + std::string(kRandomLength, 'X');
}

bool isOurTempFile(std::string_view entry, std::string_view fileName) {
  const std::string prefix = prefixFor(fileName);
  if (entry.size() != prefix.size() + kRandomLength || !entry.starts_with(prefix)) return false;
  entry.remove_prefix(prefix.size());
  return std::all_of(entry.begin(), entry.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

void removeStaleTempFiles(const std::string& folder, const std::string& fileName,
                          const timespec& now) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!isOurTempFile(entry->d_name, fileName)) continue;
    struct stat st {};
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && st.st_mtim.tv_sec < now.tv_sec - kStaleAfterSeconds) {
      ::unlinkat(dirFd, entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

}  // namespace qtm614::ini::posix
