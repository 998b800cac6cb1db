/*
 * Puts IniFile in places where loading or saving must fail, and checks the error text, the old
 * bytes and the folder's entries afterwards. Cases that depend on a user or a file-size limit save
 * in a child process, which sends its result back as text. The parent sets owners and modes before
 * the child starts, and opens the folder up again before checking. Giving a file to another user
 * needs root's rights, so those tests stop at their setup without them.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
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
using qtm614::testing::ChildResult;
using qtm614::testing::ChildUser;
using qtm614::testing::FileSizeLimit;
using qtm614::testing::inodeOf;
using qtm614::testing::kNobody;
using qtm614::testing::limitFileSize;
using qtm614::testing::modeOf;
using qtm614::testing::readFile;
using qtm614::testing::runInChild;
using qtm614::testing::saveInChild;
using qtm614::testing::TempFolder;
using qtm614::testing::writeFile;

// The 18 bytes in place before each save that starts from a readable file; a failed save must
// leave exactly these.
constexpr const char* kOld = "[Port]\r\nNumber=1\r\n";

TEST(IniFailure, FolderPathThroughARegularFileFailsWithTheReason) {
  TempFolder folder;
  writeFile(folder.file("plain"), "not a folder");
  const std::string path = folder.file("plain/QTM614ini.txt");
  IniFile ini(path);
  // A path that cannot exist loads like a missing file, without an error; the trouble shows at the
  // first write.
  EXPECT_FALSE(ini.loadError().has_value());
  // The second attempt must fail with the same reason, so the first may leave nothing behind that
  // changes the outcome.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto error = ini.writeString("Port", "Number", "1");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->path, path);
    EXPECT_EQ(error->reason, "Not a directory");
    EXPECT_EQ(error->message(), path + ": Not a directory");
  }
  EXPECT_EQ(readFile(folder.file("plain")), "not a folder");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"plain"});
}

TEST(IniFailure, FailedWriteLeavesFileAndObjectAsTheyWere) {
  TempFolder folder;
  const std::string path = folder.file("settings.txt");
  writeFile(path, kOld);
  // Another process puts a regular file where the folder was: the next write cannot reach it.
  IniFile ini(path);
  const std::string moved = folder.path() + "-moved";
  std::filesystem::rename(folder.path(), moved);
  writeFile(folder.path(), "now a file");
  const auto error = ini.writeString("Port", "Number", "2");
  // The folder is restored before any check, because a failed ASSERT returns at once and would
  // leave it moved.
  std::filesystem::remove(folder.path());
  std::filesystem::rename(moved, folder.path());

  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->reason, "Not a directory");
  // A failed writeString takes its value back: the object answers 1, as the file does, not the 2
  // it was asked to write.
  EXPECT_EQ(ini.readString("Port", "Number", "d"), "1");
  EXPECT_EQ(readFile(path), kOld);
}

TEST(IniFailure, FileThatIsAFolderCannotBeReadAndIsNotOverwritten) {
  TempFolder folder;
  const std::string path = folder.file("QTM614ini.txt");
  std::filesystem::create_directory(path);
  IniFile ini(path);
  ASSERT_TRUE(ini.loadError().has_value());
  EXPECT_EQ(ini.loadError()->message(), path + ": Is a directory");
  // With nothing loaded, reading gives the caller's default.
  EXPECT_EQ(ini.readString("Port", "Number", "99"), "99");
  const auto error = ini.writeString("Port", "Number", "1");
  ASSERT_TRUE(error.has_value());
  // The write fails with the same message as the load, and the folder in the file's place stays.
  EXPECT_EQ(error->message(), path + ": Is a directory");
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"QTM614ini.txt"});
}

// A file-size limit during a save: the write fails with EFBIG like any other write error,
// instead of SIGXFSZ ending the program, and the old file stays, whichever way it is written.
struct SizeLimitCase {
  const char* name;
  mode_t folderMode;  // 0555: the folder refuses new files, so the file is written in place
};

void PrintTo(const SizeLimitCase& c, std::ostream* out) { *out << c.name; }

class IniSizeLimitTest : public ::testing::TestWithParam<SizeLimitCase> {};

// The old 18 bytes fit under the limit of 64 and the new value alone has 500, so it is the new
// content that meets the limit.
TEST_P(IniSizeLimitTest, FailsTheSaveWithoutEndingTheProgram) {
  TempFolder folder;
  const std::string path = folder.file("settings.txt");
  writeFile(path, kOld);
  // The child's user must own the file, so that it can still be written in place when the folder
  // refuses new files.
  ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(folder.path().c_str(), GetParam().folderMode), 0);
  const ChildResult child = saveInChild(path, std::string(500, '7'), ChildUser::kNobody, [] {
    // As a program starts: the signal's default action, whatever this test process did.
    limitFileSize(64, SIG_DFL);
  });
  ::chmod(folder.path().c_str(), 0755);
  EXPECT_EQ(child.exitStatus, 0) << "the child did not end normally";
  EXPECT_EQ(child.output, path + ": File too large");
  EXPECT_EQ(readFile(path), kOld);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.txt"});
}

// Mode 0777 lets the child create a temporary file beside the settings; 0555 does not, which
// leaves the write in place.
INSTANTIATE_TEST_SUITE_P(Cases, IniSizeLimitTest,
                         ::testing::Values(SizeLimitCase{"ThroughATemporaryFile", 0777},
                                           SizeLimitCase{"InPlace", 0555}),
                         [](const auto& info) { return std::string(info.param.name); });

// How the signal stands after a save that met the limit: ignored rather than blocked (a blocked
// signal stays pending and ends the program once something unblocks it), and a handler the
// program set for itself is left in place.
std::string fileSizeSignalState() {
  // Passing null as the new action or set makes these calls queries: they change nothing about the
  // signal.
  struct sigaction action {};
  ::sigaction(SIGXFSZ, nullptr, &action);
  sigset_t blocked;
  sigset_t pending;
  ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
  ::sigpending(&pending);
  // Any handler other than the two standard ones counts as handled, such as programsOwnHandler
  // below.
  std::string state = action.sa_handler == SIG_IGN   ? "ignored"
                      : action.sa_handler == SIG_DFL ? "default"
                                                     : "handled";
  // Each condition adds to the text, so a blocked signal that was also raised would give "ignored,
  // blocked, pending" and fail the comparison with plain "ignored".
  if (sigismember(&blocked, SIGXFSZ) == 1) state += ", blocked";
  if (sigismember(&pending, SIGXFSZ) == 1) state += ", pending";
  return state;
}

// Empty on purpose: when it is called it just returns, and the write that met the limit then fails
// with an error.
void programsOwnHandler(int /*signal*/) {}

// Starts once from the default action, which the save must turn into ignoring, and once from a
// handler, which must still be there afterwards.
TEST(IniSizeLimit, TheSignalIsIgnoredNotBlockedAndTheProgramsOwnHandlerStays) {
  const struct {
    void (*handler)(int);
    const char* expected;
  } cases[] = {{SIG_DFL, "ignored"}, {programsOwnHandler, "handled"}};
  for (const auto& c : cases) {
    TempFolder folder;
    const std::string path = folder.file("settings.txt");
    writeFile(path, kOld);
    const ChildResult child = runInChild(
        [&](const auto& report) {
          // Lives to the end of the body, so the limit is still in force when the signal's state
          // is reported.
          const FileSizeLimit limit(64, c.handler);
          IniFile ini(path);
          const auto error = ini.writeString("Port", "Number", std::string(500, '7'));
          // The state is read after writeString has returned, so it shows what the save leaves
          // behind and not what holds during it.
          report((error ? error->message() : std::string("saved")) + "; " + fileSizeSignalState());
          return 0;
        },
        ChildUser::kSameUser);
    EXPECT_EQ(child.output, path + ": File too large; " + c.expected) << c.expected;
    EXPECT_EQ(readFile(path), kOld);
  }
}

// A file without its owner's write permission is the user's way of pinning the settings: it is
// not replaced, whoever runs the program and whatever the folder allows.
struct ReadOnlyCase {
  const char* name;
  ChildUser user;
  // Used as the gid too, so the file's group follows its owner.
  uid_t owner;
  mode_t folderMode;
  mode_t fileMode;
};

void PrintTo(const ReadOnlyCase& c, std::ostream* out) { *out << c.name; }

class IniReadOnlyTest : public ::testing::TestWithParam<ReadOnlyCase> {};

// Tries to save twice in a child and then checks bytes, mode and inode, so that neither a rewrite
// in place nor a replacement by a new file goes unnoticed.
TEST_P(IniReadOnlyTest, FileIsNotReplaced) {
  const ReadOnlyCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.file("settings.txt");
  writeFile(path, kOld);
  ASSERT_EQ(::chown(path.c_str(), c.owner, c.owner), 0);
  ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
  ASSERT_EQ(::chmod(folder.path().c_str(), c.folderMode), 0);
  // Taken before the child runs; a new file renamed over the old one would have another inode even
  // if its bytes were the same.
  const ino_t inode = inodeOf(path);

  const ChildResult child = runInChild(
      [&](const auto& report) {
        IniFile ini(path);
        for (int attempt = 0; attempt < 2; ++attempt) {
          const auto error = ini.writeString("Port", "Number", "2");
          report((error ? error->message() : "ok") + "\n");
        }
        return 0;
      },
      c.user);
  ::chmod(folder.path().c_str(), 0755);
  ASSERT_EQ(child.exitStatus, 0);
  const std::string failure = path + ": File is read-only\n";
  // One line for each attempt: the refusal must not wear off after the first.
  EXPECT_EQ(child.output, failure + failure);
  EXPECT_EQ(readFile(path), kOld);
  EXPECT_EQ(modeOf(path), c.fileMode);
  EXPECT_EQ(inodeOf(path), inode);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.txt"});
}

// All the file modes lack the owner's write bit, 0200. With 0466 the system would let another user
// write, and root is not held back by modes at all, so the refusal has to come from IniFile's own
// look at the mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadOnlyTest,
    ::testing::Values(
        ReadOnlyCase{"RootAndAFileNobodyMayWrite", ChildUser::kSameUser, 0, 0755, 0444},
        ReadOnlyCase{"RootAndAFileOnlyOthersMayWrite", ChildUser::kSameUser, 0, 0755, 0466},
        ReadOnlyCase{"TheOwnerInAWritableFolder", ChildUser::kNobody, kNobody, 0777, 0444},
        ReadOnlyCase{"AnotherUserWhomTheFileLetsWrite", ChildUser::kNobody, 0, 0777, 0466},
        ReadOnlyCase{"TheOwnerInAFolderThatRefusesNewFiles", ChildUser::kNobody, kNobody, 0555,
                     0400}),
    [](const auto& info) { return std::string(info.param.name); });

// The remaining cases need an unprivileged user: as root, permission bits stop nothing.
struct PermissionCase {
  const char* name;
  mode_t folderMode;
  // The file keeps the test process's user as owner, so a child running as another user is judged
  // by the last digit: 0666 lets it read and write, 0222 write but not read.
  mode_t fileMode;
  const char* expectedOutput;  // "{path}" stands for the file's path
  // Whether the file must hold Number=2 afterwards; otherwise it must still hold kOld.
  bool rewritten;
};

// Test names, not bytes, in the test log.
void PrintTo(const PermissionCase& c, std::ostream* out) { *out << c.name; }

class IniPermissionTest : public ::testing::TestWithParam<PermissionCase> {};

// Saves the value 2 as an unprivileged user under the case's modes and compares both the reported
// outcome and the file with what the case expects.
TEST_P(IniPermissionTest, WritesWhereTheSystemAllows) {
  const PermissionCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.file("settings.txt");
  writeFile(path, kOld);
  const ino_t inode = inodeOf(path);
  ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
  ASSERT_EQ(::chmod(folder.path().c_str(), c.folderMode), 0);

  const ChildResult child = saveInChild(path, "2");
  ::chmod(folder.path().c_str(), 0755);
  ASSERT_EQ(child.exitStatus, 0) << "the child could not take an unprivileged user";
  std::string expected = c.expectedOutput;
  // The path is known only at run time, so it is filled in here; 6 is the length of "{path}". For
  // a file /t/settings.txt the third case becomes "/t/settings.txt: File is read-only".
  if (const auto at = expected.find("{path}"); at != std::string::npos) {
    expected.replace(at, 6, path);
  }
  EXPECT_EQ(child.output, expected);
  EXPECT_EQ(readFile(path), c.rewritten ? "[Port]\r\nNumber=2\r\n" : kOld);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.txt"});
  // In a folder that refuses new files the inode must stay, whether the file was rewritten or left
  // alone. Elsewhere a save may replace the file, so the inode is not checked.
  if (c.folderMode == 0555) {
    EXPECT_EQ(inodeOf(path), inode) << "written in place";
  }
}

// The last case could be written but not read: saving over it would lose settings the program
// never saw, so the load error stops the save.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniPermissionTest,
    ::testing::Values(PermissionCase{"FolderAndFileWritable", 0777, 0666, "ok", true},
                      PermissionCase{"OnlyTheFileWritableIsWrittenInPlace", 0555, 0666, "ok", true},
                      PermissionCase{"NeitherWritable", 0555, 0444, "{path}: File is read-only",
                                     false},
                      PermissionCase{"UnreadableFileIsNotOverwritten", 0777, 0222,
                                     "load: {path}: Permission denied", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
