#include "platform/inifile/posix_temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/inifile/temp_file_names.h"

namespace qtm614::ini::posix {
namespace {

constexpr time_t kStaleAfterSeconds = 60;

}  // namespace

std::string tempFileTemplate(const std::string& folder, const std::string& fileName) {
  return folder + "/" + tempNamePrefix<char>(fileName) + std::string(kTempNameRandomLength, 'X');
}

void removeStaleTempFiles(const std::string& folder, const std::string& fileName,
                          const timespec& now) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dirFd = ::dirfd(dir);
  const uid_t saver = ::geteuid();
  while (const dirent* entry = ::readdir(dir)) {
    if (!isOurTempFile<char>(entry->d_name, fileName)) continue;
    struct stat st {};
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // Another user's file stays, whatever the folder lets this user do: it may be that user's
    // save in progress or their own file, and is no leftover of ours.
    if (S_ISREG(st.st_mode) && st.st_uid == saver &&
        st.st_mtim.tv_sec < now.tv_sec - kStaleAfterSeconds) {
      ::unlinkat(dirFd, entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

}  // namespace qtm614::ini::posix
