// The settings files the tests write: CR LF after every line, and the usual simulated network 1
// file the same as the one the run command starts the program with.

#include "tests/support/settings_file.h"

#include <gtest/gtest.h>

#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"

namespace qtm614::testing {
namespace {

TEST(SettingsFile, EveryLineEndsInCrLf) {
  EXPECT_EQ(crlfLines({}), "");
  EXPECT_EQ(crlfLines({"[Port]", "", "Number=1"}), "[Port]\r\n\r\nNumber=1\r\n");
  const TempFolder folder;
  const std::string path = folder.file("QTM614ini.txt");
  ASSERT_TRUE(writeFile(path, "an older and longer file"));
  ASSERT_TRUE(writeSettingsFile(path, {"[View]", "Show Raw Values=No"}));
  EXPECT_EQ(readFile(path), "[View]\r\nShow Raw Values=No\r\n");
  EXPECT_FALSE(writeSettingsFile(folder.file("missing/QTM614ini.txt"), {"[View]"}));
}

TEST(SettingsFile, ValuesGoToTheirKeys) {
  SettingsValues values;
  values.port = "7";
  values.adapterType = "5";
  values.chipId = "28.00.00";
  values.waitMs = "500";
  values.secs = "0";
  values.showRaw = "No";
  EXPECT_EQ(settingsLines(values),
            (std::vector<std::string>{"[Port]", "Number=7", "AdapterType=5", "", "[Chip]",
                                      "ID-Chip A=28.00.00", "", "[Timings]",
                                      "Tture Conversion Allowance=500", "Secs Between Reads=0", "",
                                      "[View]", "Show Raw Values=No"}));
}

TEST(SettingsFile, SimulatedNetwork1IsTheRunCommandsFile) {
  const std::string runCommands = readFile(QTM614_RUN_SETTINGS);
  ASSERT_FALSE(runCommands.empty()) << QTM614_RUN_SETTINGS;
  EXPECT_EQ(crlfLines(simulatedNetwork1Settings()), runCommands);
}

}  // namespace
}  // namespace qtm614::testing
