// The settings file replaced at closing by one rename, counted through inotify (POSIX trees; the
// Windows file layer counts its renames in its own tests).

#include <filesystem>

#include "tests/support/rename_counter.h"
#include "window_fixture.h"

namespace {

using SettingsReplaceTest = WindowFixture;

// The six values reach the disk together: a crash during the close leaves the old file or the
// new one, never a mixture.
TEST_F(SettingsReplaceTest, ClosingReplacesTheFileOnceWithAllSixValues) {
  writeSettings(crlfLines({"[Port]", "Number = 3", "AdapterType=  0  ", "", "[Extra]", "a = 1"}));
  makeWindows();
  w().ePortNum->setText("4");
  w().eChipID0->setText("28.00.00");
  w().cbShowRawValues->setChecked(false);
  qtm614::testing::RenameCounter renames(folder());
  ASSERT_TRUE(renames.watching());
  ASSERT_TRUE(closeMainWindow());
  EXPECT_EQ(renames.renamesTo("QTM614ini.txt"), 1);
  EXPECT_EQ(readSettings(),
            crlfLines({"[Port]", "Number=4", "AdapterType=0", "", "[Extra]", "a = 1", "", "[Chip]",
                       "ID-Chip A=28.00.00", "", "[Timings]", "Tture Conversion Allowance=1000",
                       "Secs Between Reads=1", "", "[View]", "Show Raw Values=No"}));
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder())) {
    entries.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(entries, std::vector<std::string>{"QTM614ini.txt"});
}

}  // namespace
