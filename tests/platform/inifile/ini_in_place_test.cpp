// The in-place rewrite, used where the folder refuses new files but the user owns the file: a
// save that fails leaves the old file byte for byte.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/inifile/ini_file.h"
#include "tests/platform/inifile/file_status.h"
#include "tests/support/child_process.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"

namespace {

using qtm614::IniFile;
using qtm614::testing::becomeNobody;
using qtm614::testing::ChildResult;
using qtm614::testing::ChildUser;
using qtm614::testing::inodeOf;
using qtm614::testing::kNobody;
using qtm614::testing::limitFileSize;
using qtm614::testing::readFile;
using qtm614::testing::runInChild;
using qtm614::testing::saveInChild;
using qtm614::testing::TempFolder;
using qtm614::testing::writeFile;

// The settings as a run of the program leaves them, then padding of comment lines.
std::string settingsFile(std::size_t commentBytes) {
  std::string text =
      "[Port]\r\nNumber=1\r\nAdapterType=0\r\n\r\n[Chip]\r\nID-Chip A=28.00.00\r\n\r\n"
      "[Timings]\r\nTture Conversion Allowance=800\r\nSecs Between Reads=1\r\n\r\n"
      "[View]\r\nShow Raw Values=Yes\r\n";
  while (commentBytes > 0) {
    // Lines of 60 bytes, and a last one of at least two, for its line end.
    const std::size_t length = commentBytes >= 62 ? 60 : std::max<std::size_t>(commentBytes, 2);
    text += std::string(length - 2, ';') + "\r\n";
    commentBytes -= std::min(length, commentBytes);
  }
  return text;
}

struct LimitCase {
  const char* name;
  std::size_t commentBytes;  // after the settings, so that the old file's size varies
  std::size_t numberLength;  // of the new port number
  rlim_t limit;              // the file-size limit during the save
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class InPlaceLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(InPlaceLimitTest, FailedSaveLeavesTheOldBytes) {
  const LimitCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.file("QTM614ini.txt");
  const std::string old = settingsFile(c.commentBytes);
  writeFile(path, old);
  ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
  const ino_t inode = inodeOf(path);

  const ChildResult child = saveInChild(path, std::string(c.numberLength, '7'), ChildUser::kNobody,
                                        [&] { limitFileSize(c.limit); });
  ::chmod(folder.path().c_str(), 0755);
  ASSERT_EQ(child.exitStatus, 0);
  EXPECT_EQ(child.output, path + ": File too large");
  EXPECT_EQ(readFile(path), old);
  EXPECT_EQ(inodeOf(path), inode) << "the in-place path was taken";
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"QTM614ini.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InPlaceLimitTest,
    ::testing::Values(
        // The old file fits under the limit, the new one does not.
        LimitCase{"NewFileGrowsPastTheLimit", 0, 100, 200},
        // The limit lies below the old size: even rewriting the first bytes is cut short.
        LimitCase{"SameSizeOldFileAlreadyPastTheLimit", 300, 1, 100},
        LimitCase{"LongerFileOldFileAlreadyPastTheLimit", 300, 50, 100},
        LimitCase{"ShorterFileOldFileAlreadyPastTheLimit", 300, 0, 100}),
    [](const auto& info) { return std::string(info.param.name); });

constexpr int kCannotMount = 77;

// Makes a small file system of its own at folder, seen by this process only.
bool mountSmallFileSystem(const std::string& folder) {
  return ::unshare(CLONE_NEWNS) == 0 &&
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k,mode=0755") == 0;
}

// Fills the file system the folder lies on; false when it does not fill.
bool fillUp(const std::string& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string block(4096, 'x');
  bool full = false;
  for (int i = 0; i < 100 && !full; ++i) full = ::write(fd, block.data(), block.size()) < 0;
  ::close(fd);
  return full;
}

// The disk fills up during the save: a file that grows into a new block cannot get it.
TEST(InPlace, FullDiskLeavesTheOldBytes) {
  TempFolder folder;
  // Nearly one block, so that a few more bytes need a second.
  const std::string old = settingsFile(4080 - settingsFile(0).size());
  ASSERT_EQ(old.size(), 4080u);
  const ChildResult child = runInChild(
      [&](const auto& report) {
        if (!mountSmallFileSystem(folder.path())) return kCannotMount;
        const std::string appFolder = folder.file("app");
        const std::string path = appFolder + "/QTM614ini.txt";
        if (::mkdir(appFolder.c_str(), 0755) != 0) return 1;
        writeFile(path, old);
        if (::chown(path.c_str(), kNobody, kNobody) != 0 || ::chmod(appFolder.c_str(), 0555) != 0 ||
            !fillUp(folder.file("filler"))) {
          return 1;
        }
        if (!becomeNobody()) return 1;
        const auto error = IniFile(path).writeString("Port", "Number", std::string(40, '7'));
        report(error ? error->reason : "ok");
        report(readFile(path) == old ? "|old bytes" : "|changed");
        return 0;
      },
      ChildUser::kSameUser);
  if (child.exitStatus == kCannotMount) GTEST_SKIP() << "this system lets no test mount a tmpfs";
  ASSERT_EQ(child.exitStatus, 0);
  EXPECT_EQ(child.output, "No space left on device|old bytes");
}

}  // namespace
