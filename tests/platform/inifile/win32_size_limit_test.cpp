// Saves of the Win32 file layer that fail half-way: run under a file-size limit of 1024 bytes
// (win32_size_limit_run.sh), where a write past that offset stops short. The old file stays byte
// for byte, whether the save went through a temporary file or rewrote the file in place.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/inifile/ini_file.h"
#include "platform/inifile/win32_in_place.h"
#include "platform/winapi/wide_text.h"
#include "tests/platform/inifile/win32_prepared_folder.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"

namespace {

using qtm614::IniFile;
using qtm614::ini::win32::writeInPlace;
using qtm614::testing::preparedFolder;
using qtm614::testing::readFile;
using qtm614::testing::TempFolder;
using qtm614::testing::writeFile;
using qtm614::winapi::widen;

constexpr std::size_t kLimit = 1024;
const std::string kOld = "[Port]\r\nNumber=1\r\nAdapterType=0\r\n";

TEST(Win32SizeLimit, TheRunHasTheLimit) {
  TempFolder folder;
  const std::string path = folder.file("big.txt");
  EXPECT_FALSE(writeFile(path, std::string(kLimit + 1, 'x')));
  ASSERT_FALSE(preparedFolder().empty()) << "run through win32_size_limit_run.sh";
}

TEST(Win32SizeLimit, AnInPlaceRewriteThatCannotGrowTheFileLeavesTheOldBytes) {
  TempFolder folder;
  const std::string path = folder.file("settings.txt");
  ASSERT_TRUE(writeFile(path, kOld));
  EXPECT_TRUE(writeInPlace(widen(path), kOld + std::string(2 * kLimit, ';')).has_value());
  EXPECT_EQ(readFile(path), kOld);
}

TEST(Win32SizeLimit, AnInPlaceRewriteCutShortOverTheOldBytesPutsThemBack) {
  // A file already past the limit: its first kLimit bytes can be rewritten, the rest not.
  const std::string path = preparedFolder() + "\\past-the-limit.txt";
  const std::string old = readFile(path);
  ASSERT_GT(old.size(), kLimit + 200);
  std::string shorter(old.size() - 100, '\n');
  EXPECT_TRUE(writeInPlace(widen(path), shorter).has_value());
  EXPECT_EQ(readFile(path), old);
}

TEST(Win32SizeLimit, ASaveThroughATemporaryFileLeavesTheOldFileAndNoTemporaryOne) {
  TempFolder folder;
  const std::string path = folder.file("settings.txt");
  ASSERT_TRUE(writeFile(path, kOld));
  IniFile file(path);
  const auto error = file.writeString("Port", "Number", std::string(2 * kLimit, '7'));
  EXPECT_TRUE(error.has_value());
  EXPECT_EQ(readFile(path), kOld);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.txt"});
}

}  // namespace
