#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/inifile/ini_file.h"
#include "tests/platform/inifile/temp_folder.h"

namespace {

using qtm614::IniFile;
using qtm614::testing::ChildResult;
using qtm614::testing::inodeOf;
using qtm614::testing::readFile;
using qtm614::testing::runInChild;
using qtm614::testing::TempFolder;
using qtm614::testing::writeFile;

constexpr const char* kOld = "[Port]\r\nNumber=1\r\n";

// Runs one write in a child process and sends back the error message, or "ok".
ChildResult writeInChild(
    const std::string& path, const std::string& value,
    const std::function<void()>& prepare = [] {}) {
  return runInChild([&](const auto& report) {
    prepare();
    IniFile ini(path);
    if (ini.loadError()) {
      report("load: " + ini.loadError()->message());
      return 0;
    }
    const auto error = ini.writeString("Port", "Number", value);
    report(error ? error->message() : "ok");
    return 0;
  });
}

TEST(IniFailure, FolderPathThroughARegularFileFailsWithTheReason) {
  TempFolder folder;
  writeFile(folder.file("plain"), "not a folder");
  const std::string path = folder.file("plain/QTM614ini.txt");
  IniFile ini(path);
  EXPECT_FALSE(ini.loadError().has_value());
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
  std::filesystem::remove(folder.path());
  std::filesystem::rename(moved, folder.path());

  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->reason, "Not a directory");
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
  EXPECT_EQ(ini.readString("Port", "Number", "99"), "99");
  const auto error = ini.writeString("Port", "Number", "1");
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->message(), path + ": Is a directory");
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"QTM614ini.txt"});
}

// A file larger than the process may write: the temporary file fails, the old file stays.
TEST(IniFailure, WriteCutShortLeavesTheOldFile) {
  TempFolder folder;
  const std::string path = folder.file("settings.txt");
  writeFile(path, kOld);
  ::chmod(path.c_str(), 0666);
  ::chmod(folder.path().c_str(), 0777);
  const ChildResult child = writeInChild(path, std::string(500, '7'), [] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(child.exitStatus, 0);
  EXPECT_EQ(child.output, path + ": File too large");
  EXPECT_EQ(readFile(path), kOld);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.txt"});
}

// The remaining cases need an unprivileged user: as root, permission bits stop nothing.
struct PermissionCase {
  const char* name;
  mode_t folderMode;
  mode_t fileMode;
  const char* expectedOutput;  // "{path}" stands for the file's path
  bool rewritten;
};

// Test names, not bytes, in the test log.
void PrintTo(const PermissionCase& c, std::ostream* out) { *out << c.name; }

class IniPermissionTest : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(IniPermissionTest, WritesWhereTheSystemAllows) {
  const PermissionCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.file("settings.txt");
  writeFile(path, kOld);
  const ino_t inode = inodeOf(path);
  ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
  ASSERT_EQ(::chmod(folder.path().c_str(), c.folderMode), 0);

  const ChildResult child = writeInChild(path, "2");
  ::chmod(folder.path().c_str(), 0755);
  ASSERT_EQ(child.exitStatus, 0) << "the child could not take an unprivileged user";
  std::string expected = c.expectedOutput;
  if (const auto at = expected.find("{path}"); at != std::string::npos) {
    expected.replace(at, 6, path);
  }
  EXPECT_EQ(child.output, expected);
  EXPECT_EQ(readFile(path), c.rewritten ? "[Port]\r\nNumber=2\r\n" : kOld);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.txt"});
  if (c.folderMode == 0555) {
    EXPECT_EQ(inodeOf(path), inode) << "written in place";
  }
}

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
