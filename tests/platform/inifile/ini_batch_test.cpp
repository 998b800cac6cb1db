// Many values set, then one save: the bytes the same writes one by one would leave, reaching
// the disk in one rename.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/inifile/ini_file.h"
#include "tests/support/file_contents.h"
#include "tests/support/rename_counter.h"
#include "tests/support/temp_folder.h"

namespace {

using qtm614::IniFile;
using qtm614::testing::readFile;
using qtm614::testing::RenameCounter;
using qtm614::testing::TempFolder;
using qtm614::testing::utf16Bytes;
using qtm614::testing::writeFile;

// One setString or writeString call, used for both ways of saving so that their results can be
// compared.
struct Write {
  const char* section;
  const char* key;
  const char* value;
};

// The settings as the program saves them at closing, in its order.
constexpr Write kClosingWrites[] = {
    {"Port", "Number", "4"},
    {"Port", "AdapterType", "0"},
    {"Chip", "ID-Chip A", "28.00.00"},
    {"Timings", "Tture Conversion Allowance", "800"},
    {"Timings", "Secs Between Reads", "2"},
    {"View", "Show Raw Values", "No"},
};

struct StartCase {
  const char* name;
  // Empty means the first save must create the file; the EmptyFile case holds an empty string
  // instead, so a file of no bytes exists.
  std::optional<std::string> file;  // no file when empty
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class IniBatchTest : public ::testing::TestWithParam<StartCase> {};

// Runs the same writes in two folders with the same start: one saved after each write, as the
// reference, the other saved once. The two files must then be equal byte for byte.
TEST_P(IniBatchTest, OneSaveLeavesTheBytesOfTheWritesOneByOne) {
  const StartCase& c = GetParam();
  TempFolder oneByOne;
  TempFolder batch;
  for (const TempFolder* folder : {&oneByOne, &batch}) {
    if (c.file) writeFile(folder->file("settings.txt"), *c.file);
  }
  IniFile single(oneByOne.file("settings.txt"));
  for (const Write& w : kClosingWrites) {
    ASSERT_FALSE(single.writeString(w.section, w.key, w.value).has_value()) << w.key;
  }

  // Watching starts after the starting file is written, so the setup is not counted.
  RenameCounter renames(batch.path());
  ASSERT_TRUE(renames.watching());
  IniFile ini(batch.file("settings.txt"));
  for (const Write& w : kClosingWrites) {
    ini.setString(w.section, w.key, w.value);
    EXPECT_EQ(ini.readString(w.section, w.key, "unset"), w.value) << "held before the save";
  }
  EXPECT_EQ(renames.take().size(), 0u) << "nothing reaches the disk before the save";
  // With no starting file the expected text is empty, which is also what readFile must give for a
  // file that is still missing.
  EXPECT_EQ(readFile(batch.file("settings.txt")), c.file.value_or(""));
  ASSERT_FALSE(ini.save().has_value());

  EXPECT_EQ(renames.renamesTo("settings.txt"), 1);
  EXPECT_EQ(readFile(batch.file("settings.txt")), readFile(oneByOne.file("settings.txt")));
  // A temporary file left behind would show up here as a second entry.
  EXPECT_EQ(batch.entries(), std::vector<std::string>{"settings.txt"});
}

// The starts cover creating a file, filling an empty one, matching keys whose case, spacing and
// order differ (NUMBER against Number), and UTF-16 text.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniBatchTest,
    ::testing::Values(
        StartCase{"NoFile", std::nullopt}, StartCase{"EmptyFile", ""},
        StartCase{"SomeKeysOtherOrderExtras",
                  "[View]\nShow Raw Values = y\nColour=red\n\n[Port]\nNUMBER=1\n; note\n"},
        StartCase{"Utf16",
                  utf16Bytes(u"[Port]\r\nNumber=1\r\n\r\n[Chip]\r\nID-Chip A=x\r\n", false)}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike a failed writeString, a failed save keeps the values set, so a second save can still
// write them.
TEST(IniBatch, FailedSaveKeepsTheOldFileAndTheValuesSet) {
  TempFolder folder;
  const std::string path = folder.file("settings.txt");
  const std::string old = "[Port]\r\nNumber=1\r\n";
  writeFile(path, old);
  IniFile ini(path);
  ini.setString("Port", "Number", "2");
  ini.setString("Chip", "ID-Chip A", "x");
  // Another process puts a regular file where the folder was: the save cannot reach it.
  const std::string moved = folder.path() + "-moved";
  std::filesystem::rename(folder.path(), moved);
  writeFile(folder.path(), "now a file");
  const auto error = ini.save();
  // The folder is put back before the first ASSERT, which would return from the test and leave the
  // moved folder behind.
  std::filesystem::remove(folder.path());
  std::filesystem::rename(moved, folder.path());

  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->message(), path + ": Not a directory");
  EXPECT_EQ(readFile(path), old);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.txt"});
  // Trying again saves what was set.
  ASSERT_FALSE(ini.save().has_value());
  // Number changes from 1 to 2 in its place, and the new section follows after an empty line.
  EXPECT_EQ(readFile(path), "[Port]\r\nNumber=2\r\n\r\n[Chip]\r\nID-Chip A=x\r\n");
}

TEST(IniBatch, AFileThatCouldNotBeReadIsNeitherChangedNorSaved) {
  TempFolder folder;
  const std::string path = folder.file("settings.txt");
  // The length is given because the text holds a NUL, where a plain C string would end: 8 bytes of
  // section line, 8 of Number=1, then NUL, CR and LF make 19.
  const std::string bytes("[Port]\r\nNumber=1\0\r\n", 19);
  writeFile(path, bytes);
  IniFile ini(path);
  ASSERT_TRUE(ini.loadError().has_value());
  ini.setString("Port", "Number", "2");
  // After a load error neither the value in the file nor the one just set is held, so the default
  // comes back.
  EXPECT_EQ(ini.readString("Port", "Number", "default"), "default");
  const auto error = ini.save();
  ASSERT_TRUE(error.has_value());
  // The save reports the load error again instead of writing.
  EXPECT_EQ(error->message(), ini.loadError()->message());
  EXPECT_EQ(readFile(path), bytes);
}

}  // namespace
