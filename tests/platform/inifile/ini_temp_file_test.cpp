// The temporary file of a save: a hidden name of ours, renamed once over the settings file, and
// those left behind by a crash removed by a later save.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/inifile/ini_file.h"
#include "tests/support/child_process.h"
#include "tests/support/file_contents.h"
#include "tests/support/rename_counter.h"
#include "tests/support/temp_folder.h"

namespace {

using qtm614::IniFile;
using qtm614::testing::ChildUser;
using qtm614::testing::kNobody;
using qtm614::testing::RenameCounter;
using qtm614::testing::saveInChild;
using qtm614::testing::TempFolder;
using qtm614::testing::writeFile;

TEST(IniTempFile, TheNewFileHasAHiddenNameUntilItsOneRename) {
  TempFolder folder;
  writeFile(folder.file("settings.txt"), "[Port]\r\nNumber=1\r\n");
  RenameCounter renames(folder.path());
  ASSERT_TRUE(renames.watching());
  ASSERT_FALSE(IniFile(folder.file("settings.txt")).writeString("Port", "Number", "2"));
  const auto taken = renames.take();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].to, "settings.txt");
  EXPECT_TRUE(
      std::regex_match(taken[0].from, std::regex(R"(\.settings\.txt\.saving-[A-Za-z0-9]{6})")))
      << taken[0].from;
}

// Sets a file's (or a link's own) modification time to seconds before now.
void makeOlder(const std::string& path, int seconds) {
  const timespec times[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Only regular files of ours older than a minute go; a fresh one may be another running copy's
// save, and everything else may be the user's.
TEST(IniTempFile, ASaveRemovesOnlyOurStaleTemporaryFiles) {
  TempFolder folder;
  writeFile(folder.file("settings.txt"), "[Port]\r\nNumber=1\r\n");
  enum Kind { kFile, kFolder, kLink };
  const struct {
    const char* name;
    Kind kind;
    int age;  // seconds
    bool removed;
  } entries[] = {
      {".settings.txt.saving-Ab3dE9", kFile, 120, true},
      {".settings.txt.saving-zzzzzz", kFile, 3600 * 24 * 400, true},
      {".settings.txt.saving-Fresh1", kFile, 10, false},
      {".settings.txt.saving-Dir123", kFolder, 120, false},
      {".settings.txt.saving-Link12", kLink, 120, false},
      {".settings.txt.saving-short", kFile, 120, false},
      {".settings.txt.saving-toolong", kFile, 120, false},
      {".settings.txt.saving-a.b-cd", kFile, 120, false},
      {".other.txt.saving-Ab3dE9", kFile, 120, false},
      {"settings.txt.Ab3dE9", kFile, 120, false},
      {"settings.txt.saving-Ab3dE9", kFile, 120, false},
  };
  std::vector<std::string> kept = {"settings.txt"};
  for (const auto& entry : entries) {
    const std::string path = folder.file(entry.name);
    if (entry.kind == kFile) writeFile(path, "x");
    if (entry.kind == kFolder) std::filesystem::create_directory(path);
    if (entry.kind == kLink) std::filesystem::create_symlink("settings.txt", path);
    makeOlder(path, entry.age);
    if (!entry.removed) kept.push_back(entry.name);
  }
  std::sort(kept.begin(), kept.end());

  ASSERT_FALSE(IniFile(folder.file("settings.txt")).writeString("Port", "Number", "2"));
  EXPECT_EQ(folder.entries(), kept);
}

// A stale file of ours that another user owns is that user's to remove: root's save leaves
// nobody's, and nobody's save in a folder open to everyone without the sticky bit (where the
// system would let it) leaves root's. Each saver's own stale file goes.
TEST(IniTempFile, ASaveRemovesOnlyTheStaleTemporaryFilesOfTheUserWhoSaves) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of two users can be made by root only";
  const struct {
    const char* saver;
    ChildUser user;
    uid_t uid;
  } cases[] = {{"root", ChildUser::kSameUser, 0}, {"nobody", ChildUser::kNobody, kNobody}};
  for (const auto& c : cases) {
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    const std::string settings = folder.file("settings.txt");
    writeFile(settings, "[Port]\r\nNumber=1\r\n");
    ASSERT_EQ(::chown(settings.c_str(), kNobody, kNobody), 0);
    const struct {
      const char* name;
      uid_t owner;
    } stale[] = {{".settings.txt.saving-Root01", 0}, {".settings.txt.saving-Nobod1", kNobody}};
    std::vector<std::string> kept = {"settings.txt"};
    for (const auto& file : stale) {
      const std::string path = folder.file(file.name);
      writeFile(path, "x");
      ASSERT_EQ(::chown(path.c_str(), file.owner, file.owner), 0);
      makeOlder(path, 300);
      if (file.owner != c.uid) kept.push_back(file.name);
    }
    std::sort(kept.begin(), kept.end());

    EXPECT_EQ(saveInChild(settings, "2", c.user).output, "ok") << c.saver;
    EXPECT_EQ(folder.entries(), kept) << c.saver << " saved";
  }
}

}  // namespace
