// The clean-up of stale temporary files on Windows removes only files this user created: run by
// win32_owner_run.sh, once as root and once as uid 65534, in a folder holding a stale temporary
// file of the user who saves ("Mine01") and one of the other user ("Other1"). Wine gives a file
// of another Unix user another owner SID.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/inifile/ini_file.h"
#include "tests/platform/inifile/win32_prepared_folder.h"
#include "tests/support/file_contents.h"

namespace {

using qtm614::IniFile;
using qtm614::testing::preparedFolder;
using qtm614::testing::readFile;

// The names in a folder, sorted.
std::vector<std::string> entriesOf(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Win32TempFileOwner, ASaveRemovesItsUsersStaleFileAndLeavesTheOtherUsers) {
  const std::string folder = preparedFolder();
  ASSERT_FALSE(folder.empty()) << "run through win32_owner_run.sh";
  ASSERT_EQ(entriesOf(folder),
            (std::vector<std::string>{".settings.txt.saving-Mine01", ".settings.txt.saving-Other1",
                                      "settings.txt"}));
  const std::string path = folder + "\\settings.txt";
  EXPECT_FALSE(IniFile(path).writeString("Port", "Number", "2").has_value());
  EXPECT_EQ(readFile(path), "[Port]\r\nNumber=2\r\n");
  EXPECT_EQ(entriesOf(folder),
            (std::vector<std::string>{".settings.txt.saving-Other1", "settings.txt"}));
}

}  // namespace
