// The settings file's Win32 layer on real files: one rename per save, the read-only attribute as
// the user's pin, our stale temporary files removed, folders with names outside any code page.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/inifile/ini_file.h"
#include "platform/winapi/wide_text.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"

namespace {

using qtm614::IniFile;
using qtm614::testing::readFile;
using qtm614::testing::TempFolder;
using qtm614::testing::writeFile;
using qtm614::winapi::widen;

constexpr char kOld[] = "[Port]\r\nNumber=1\r\n";
constexpr char kNew[] = "[Port]\r\nNumber=2\r\n";

DWORD attributesOf(const std::string& path) { return GetFileAttributesW(widen(path).c_str()); }

// Sets a file's last write time to `minutesAgo` before now.
void ageFile(const std::string& path, int minutesAgo) {
  const HANDLE file = CreateFileW(widen(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER ticks{};
  ticks.LowPart = now.dwLowDateTime;
  ticks.HighPart = now.dwHighDateTime;
  ticks.QuadPart -= static_cast<ULONGLONG>(minutesAgo) * 60ULL * 10'000'000ULL;
  const FILETIME then{ticks.LowPart, ticks.HighPart};
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &then));
  CloseHandle(file);
}

TEST(Win32FileAccess, ASaveReplacesTheFileAndLeavesNoTemporaryFile) {
  TempFolder folder;
  const std::string path = folder.file("settings.txt");
  ASSERT_TRUE(writeFile(path, kOld));
  ASSERT_TRUE(SetFileAttributesW(widen(path).c_str(), FILE_ATTRIBUTE_ARCHIVE));
  IniFile file(path);
  EXPECT_FALSE(file.writeString("Port", "Number", "2").has_value());
  EXPECT_EQ(readFile(path), kNew);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.txt"});
  // Our temporary file is hidden; the file that takes the old one's place is not.
  const DWORD attributes = attributesOf(path);
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_HIDDEN, 0U);
  EXPECT_NE(attributes & FILE_ATTRIBUTE_ARCHIVE, 0U);
}

TEST(Win32FileAccess, ANewFileIsMadeWhereThereWasNone) {
  TempFolder folder;
  const std::string path = folder.file("settings.txt");
  IniFile file(path);
  EXPECT_FALSE(file.writeString("Port", "Number", "2").has_value());
  EXPECT_EQ(readFile(path), kNew);
  EXPECT_EQ(attributesOf(path) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), 0U);
}

TEST(Win32FileAccess, TheReadOnlyAttributePinsTheFile) {
  TempFolder folder;
  const std::string path = folder.file("settings.txt");
  ASSERT_TRUE(writeFile(path, kOld));
  ASSERT_TRUE(SetFileAttributesW(widen(path).c_str(), FILE_ATTRIBUTE_READONLY));
  IniFile file(path);
  const auto error = file.writeString("Port", "Number", "2");
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->message(), path + ": File is read-only");
  EXPECT_EQ(readFile(path), kOld);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.txt"});
  SetFileAttributesW(widen(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Win32FileAccess, OurStaleTemporaryFilesGoAndEverythingElseStays) {
  TempFolder folder;
  const std::string path = folder.file("settings.txt");
  ASSERT_TRUE(writeFile(path, kOld));
  struct Entry {
    const char* name;
    int minutesAgo;
    bool stays;
  };
  const Entry entries[] = {
      {".settings.txt.saving-AbC123", 2, false},  // ours, left by a crash
      {".settings.txt.saving-XyZ789", 0, true},   // ours, but another copy may be saving now
      {".settings.txt.saving-AbC12", 2, true},    // one letter short: not a name of ours
      {".settings.txt.saving-AbC1-3", 2, true},   // not letters and digits only
      {".other.txt.saving-AbC123", 2, true},      // another file's
      {"settings.txt.saving-AbC123", 2, true},    // no leading dot
  };
  for (const Entry& e : entries) {
    ASSERT_TRUE(writeFile(folder.file(e.name), "x"));
    ageFile(folder.file(e.name), e.minutesAgo);
  }
  IniFile file(path);
  EXPECT_FALSE(file.writeString("Port", "Number", "2").has_value());
  const std::vector<std::string> left = folder.entries();
  for (const Entry& e : entries) {
    EXPECT_EQ(std::find(left.begin(), left.end(), e.name) != left.end(), e.stays) << e.name;
  }
  EXPECT_EQ(left.size(), std::size(entries));  // the stale one went, settings.txt came back
}

TEST(Win32FileAccess, FoldersWithNamesOutsideTheCodePageWork) {
  TempFolder folder;
  // "Jürgen", and Greek and Cyrillic letters that no single code page holds together.
  const std::string sub = folder.path() + "/J\xC3\xBCrgen \xCE\xA9\xCE\xBC \xD0\x96";
  ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(sub)));
  const std::string path = sub + "/QTM614ini.txt";
  {
    IniFile file(path);
    EXPECT_FALSE(file.writeString("Port", "Number", "2").has_value());
  }
  IniFile again(path);
  EXPECT_FALSE(again.loadError().has_value());
  EXPECT_EQ(again.readString("Port", "Number", "none"), "2");
}

TEST(Win32FileAccess, AFolderInTheFilesPlaceCannotBeReadOrReplaced) {
  TempFolder folder;
  const std::string path = folder.file("settings.txt");
  ASSERT_TRUE(std::filesystem::create_directory(path));
  IniFile file(path);
  ASSERT_TRUE(file.loadError().has_value());
  EXPECT_FALSE(file.loadError()->reason.empty());
  EXPECT_TRUE(file.writeString("Port", "Number", "2").has_value());
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

}  // namespace
