// The Win32 in-place rewrite, used when the folder refuses new files but the file itself may be
// written: the new bytes whatever the sizes. (Its failures: win32_size_limit_test.cpp.)

#include "platform/inifile/win32_in_place.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/winapi/wide_text.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"

namespace {

using qtm614::ini::win32::writeInPlace;
using qtm614::testing::readFile;
using qtm614::testing::TempFolder;
using qtm614::testing::writeFile;
using qtm614::winapi::widen;

const std::string kOld = "[Port]\r\nNumber=1\r\nAdapterType=0\r\n\r\n[Chip]\r\nID-Chip A=28\r\n";

TEST(Win32InPlace, LeavesExactlyTheNewBytesWhateverTheSizes) {
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"longer", kOld + "[Extra]\r\nkey=value\r\n"},
      {"shorter", "[Port]\r\nNumber=2\r\n"},
      {"same size", std::string(kOld.size(), 'x')},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    const std::string path = folder.file("settings.txt");
    ASSERT_TRUE(writeFile(path, kOld));
    EXPECT_FALSE(writeInPlace(widen(path), c.content).has_value()) << c.name;
    EXPECT_EQ(readFile(path), c.content) << c.name;
  }
}

}  // namespace
