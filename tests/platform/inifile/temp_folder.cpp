/*
 * Gives tests a scratch folder that cleans up after itself, helpers that read, write and inspect
 * real files, and a forked child for checks under another uid. Memory the child changes after the
 * fork is not seen by the parent, so its findings come back through a pipe and its exit status.
 */
#include "tests/platform/inifile/temp_folder.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace qtm614::testing {
namespace fs = std::filesystem;

TempFolder::TempFolder() {
  char name[] = "/tmp/qtm614-ini-XXXXXX";
  if (::mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name;
  fs::permissions(path_, fs::perms(0755));
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Tests take write permission away; give it back so that everything can be removed.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Links are left out because fs::permissions follows them and would change a folder outside
    // this one. A folder is visited before its contents, so its mode is restored before the walk
    // enters it.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms(0755), ignored);
    }
  }
  fs::permissions(path_, fs::perms(0755), ignored);
  fs::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::entries() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string utf16Bytes(std::u16string_view text, bool bigEndian) {
  std::string bytes;
  // The mark goes through the loop like any other unit, so it takes the chosen byte order: "a"
  // gives FF FE 61 00 or FE FF 00 61.
  for (const char16_t unit : std::u16string(1, u'\uFEFF') + std::u16string(text)) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

ino_t inodeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_ino;
}

ChildResult runInChild(const std::function<int(const ReportFunction& report)>& body,
                       ChildUser user) {
  int channel[2];
  if (::pipe(channel) != 0) return {};
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    ::close(channel[0]);
    // Groups and gid go first, since after setuid the process no longer has the right to change
    // them. Status 100 reports a failed switch.
    if (user == ChildUser::kNobody && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(100);
    }
    const int status = body([&](const std::string& text) {
      [[maybe_unused]] const ssize_t n = ::write(channel[1], text.data(), text.size());
    });
    ::_exit(status);
  }
  ::close(channel[1]);
  ChildResult result;
  char buffer[512];
  // Read up to end of file before waiting: a child that fills the pipe would block in write, and a
  // waitpid placed first would never return.
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  return result;
}

}  // namespace qtm614::testing
