// Settings files that cannot be written for reasons only POSIX systems have: a file-size limit
// and the owner's permission bits.

#include <sys/stat.h>

#include "tests/support/child_process.h"
#include "window_fixture.h"

namespace {

using SettingsFailurePosixTest = WindowFixture;

TEST_F(SettingsFailurePosixTest, AFailedSaveLeavesTheOldFileAsItWas) {
  const std::string old = "[Port]\r\nNumber=3\r\nAdapterType=0\r\n";
  writeSettings(old);
  makeWindows();
  w().ePortNum->setText("4");
  {
    // No file may grow beyond a few bytes while the window closes: every write of it fails.
    const qtm614::testing::FileSizeLimit tiny(8);
    ASSERT_TRUE(tiny.holds());
    EXPECT_TRUE(closeMainWindow());
  }
  ASSERT_EQ(saveFailedQuestions().size(), 1u);
  EXPECT_NE(saveFailedQuestions()[0].find(settingsPath()), std::string::npos);
  EXPECT_NE(saveFailedQuestions()[0].find("File too large"), std::string::npos)
      << saveFailedQuestions()[0];
  EXPECT_EQ(readSettings(), old);
  EXPECT_TRUE(messages().empty());
}

// A settings file without its owner's write permission pins the settings, even for root.
TEST_F(SettingsFailurePosixTest, AReadOnlyFileIsNotReplacedAndTheUserIsAsked) {
  const std::string old = "[Port]\r\nNumber=3\r\n";
  writeSettings(old);
  ASSERT_EQ(::chmod(settingsPath().c_str(), 0444), 0);
  makeWindows();
  w().ePortNum->setText("4");
  EXPECT_TRUE(closeMainWindow());
  ASSERT_EQ(saveFailedQuestions().size(), 1u);
  EXPECT_NE(saveFailedQuestions()[0].find(settingsPath() + ": File is read-only"),
            std::string::npos)
      << saveFailedQuestions()[0];
  EXPECT_TRUE(messages().empty()) << "the close sequence stopped at the save";
  EXPECT_EQ(readSettings(), old);
  struct stat st {};
  ASSERT_EQ(::stat(settingsPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

}  // namespace
