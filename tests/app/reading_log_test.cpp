// The settings key [Log] "CSV File": each displayed reading also goes to that CSV file; a write
// that fails is reported once and never stops a reading; the key stays when the file is saved.

#include <regex>

#include "platform/gui/memo.h"
#include "tests/support/file_contents.h"
#include "window_fixture.h"

namespace {

using qtm614::testing::readFile;
using qtm614::testing::writeFile;

class ReadingLogTest : public WindowFixture {
 protected:
  void settingsWithLog(const std::string& csvFile) {
    writeSettingsLines(
        {"[Chip]", "ID-Chip A=B101.7A3C.1264.6128", "", "[Log]", "CSV File=" + csvFile});
  }
};

TEST_F(ReadingLogTest, DisplayedReadingsAreAppendedInTheLoggersColumns) {
  // Relative to the settings file's folder.
  settingsWithLog("readings.csv");
  makeWindows();
  w().DisplayTtureReading(29821);
  w().DisplayTtureReading(2147483647);  // the no-reading value: no line there either
  w().DisplayTtureReading(26303);
  const std::string csv = readFile(folder() + "readings.csv");
  const std::regex expected(
      "timestamp,rom,family,celsius,status\r\n"
      "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z,B1017A3C12646128,28,25\\.06,ok\r\n"
      "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z,B1017A3C12646128,28,-10\\.12,ok\r\n");
  EXPECT_TRUE(std::regex_match(csv, expected)) << csv;
  EXPECT_EQ(readings().meReadings->lineCount(), 2);
  EXPECT_TRUE(messages().empty());
  // Saving keeps the key; the six keys are written as ever.
  ASSERT_TRUE(closeMainWindow());
  destroyWindows();
  const std::string settings = readSettings();
  EXPECT_NE(settings.find("[Log]\r\nCSV File=readings.csv\r\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("ID-Chip A=B101.7A3C.1264.6128\r\n"), std::string::npos);
}

TEST_F(ReadingLogTest, WithoutTheKeyNothingIsWritten) {
  writeSettingsLines({"[Chip]", "ID-Chip A=B1017A3C12646128"});
  makeWindows();
  w().DisplayTtureReading(29821);
  EXPECT_EQ(readings().meReadings->lineCount(), 1);
  EXPECT_EQ(readFile(folder() + "readings.csv"), "");
}

TEST_F(ReadingLogTest, AFailingWriteIsReportedOnceAndReadingsGoOn) {
  // A folder that is a regular file: the CSV file cannot be made, whoever runs the test.
  ASSERT_TRUE(writeFile(folder() + "not-a-folder", "x"));
  settingsWithLog(folder() + "not-a-folder/readings.csv");
  makeWindows();
  for (int i = 0; i < 3; ++i) w().DisplayTtureReading(29821);
  EXPECT_EQ(readings().meReadings->lineCount(), 3);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].rfind("The readings could not be logged: cannot open " + folder() +
                                    "not-a-folder/readings.csv: Not a directory.\r",
                                0),
            0u)
      << messages()[0];
}

}  // namespace
