// Settings files that cannot be written or read: the user is told, and never locked in.

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "platform/gui/executable_folder.h"
#include "window_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr char kClosingBox[] = "(Tmp for debugging) \"FormClose\" executed.";

class SettingsFailureTest : public WindowFixture {
 protected:
  // An executable folder below a regular file: no file can be made there, even as root.
  std::string blockedFolder() {
    std::ofstream(folder() + "plain-file") << "x";
    const std::string blocked = folder() + "plain-file/sub/";
    qtm614::overrideExecutableFolder(blocked);
    return blocked;
  }
};

TEST_F(SettingsFailureTest, ClosingWithoutSavingEndsTheCloseWithoutTheClosingBox) {
  const std::string blocked = blockedFolder();
  makeWindows();
  answerNextSaveFailure(qtm614::SaveFailedChoice::CloseWithoutSaving);
  EXPECT_TRUE(closeMainWindow());
  ASSERT_EQ(saveFailedQuestions().size(), 1u);
  const std::string question = saveFailedQuestions()[0];
  EXPECT_NE(question.find(blocked + "QTM614ini.txt"), std::string::npos) << question;
  EXPECT_NE(question.find("Not a directory"), std::string::npos) << question;
  EXPECT_TRUE(messages().empty()) << "the close sequence stopped at the save";
  EXPECT_TRUE(w().isClosed());
}

TEST_F(SettingsFailureTest, TryingAgainRepeatsTheSaveUntilItWorksOrIsGivenUp) {
  blockedFolder();
  makeWindows();
  answerNextSaveFailure(qtm614::SaveFailedChoice::TryAgain);
  answerNextSaveFailure(qtm614::SaveFailedChoice::TryAgain);
  answerNextSaveFailure(qtm614::SaveFailedChoice::CloseWithoutSaving);
  EXPECT_TRUE(closeMainWindow());
  EXPECT_EQ(saveFailedQuestions().size(), 3u);
  EXPECT_TRUE(messages().empty());
  EXPECT_FALSE(fs::exists(folder() + "plain-file/sub"));
}

TEST_F(SettingsFailureTest, ASaveThatWorksOnTheSecondTryEndsWithTheClosingBox) {
  blockedFolder();
  makeWindows();
  w().ePortNum->setText("7");
  // The user makes room while the question is up, then tries again.
  ui.onBoxOpen([this](const qtm614::HeadlessBackend::Box& box) {
    if (!box.question) return;
    fs::remove(folder() + "plain-file");
    fs::create_directories(folder() + "plain-file/sub");
    answerNextSaveFailure(qtm614::SaveFailedChoice::TryAgain);
  });
  EXPECT_TRUE(closeMainWindow());
  EXPECT_EQ(saveFailedQuestions().size(), 1u);
  EXPECT_EQ(messages(), std::vector<std::string>{kClosingBox});
  std::ifstream saved(folder() + "plain-file/sub/QTM614ini.txt");
  std::string first, second;
  std::getline(saved, first);
  std::getline(saved, second);
  EXPECT_EQ(second, "Number=7\r");
}

TEST_F(SettingsFailureTest, AnUnreadableFileGivesDefaultsOneMessageAndIsLeftAlone) {
  // A folder where the file should be: it exists but cannot be read as a file.
  fs::create_directory(settingsPath());
  makeWindows();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find(settingsPath()), std::string::npos) << messages()[0];
  EXPECT_NE(messages()[0].find("Is a directory"), std::string::npos) << messages()[0];
  EXPECT_EQ(w().ePortNum->text(), "99");
  EXPECT_EQ(w().eChipID0->text(), "1111.2222.3333.4444");
  EXPECT_TRUE(closeMainWindow());
  EXPECT_TRUE(saveFailedQuestions().empty()) << "the user was told once already";
  EXPECT_EQ(messages(), (std::vector<std::string>{messages()[0], kClosingBox}));
  EXPECT_TRUE(fs::is_directory(settingsPath()));
}

TEST_F(SettingsFailureTest, AFailedSaveLeavesTheOldFileAsItWas) {
  const std::string old = "[Port]\r\nNumber=3\r\nAdapterType=0\r\n";
  writeSettings(old);
  makeWindows();
  w().ePortNum->setText("4");
  // No file may grow beyond a few bytes while the window closes: every write of it fails.
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = before;
  tiny.rlim_cur = 8;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  const bool closed = closeMainWindow();
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previousSignal);
  EXPECT_TRUE(closed);
  ASSERT_EQ(saveFailedQuestions().size(), 1u);
  EXPECT_NE(saveFailedQuestions()[0].find(settingsPath()), std::string::npos);
  EXPECT_NE(saveFailedQuestions()[0].find("File too large"), std::string::npos)
      << saveFailedQuestions()[0];
  EXPECT_EQ(readSettings(), old);
  EXPECT_TRUE(messages().empty());
}

// A settings file without its owner's write permission pins the settings, even for root.
TEST_F(SettingsFailureTest, AReadOnlyFileIsNotReplacedAndTheUserIsAsked) {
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

// A UTF-16 file with half of a surrogate pair holds no text, so it is never overwritten.
TEST_F(SettingsFailureTest, AUtf16FileThatDoesNotDecodeIsTreatedAsUnreadable) {
  const std::string bytes("\xFF\xFE[\0P\0]\0\x3D\xD8\r\0\n\0", 14);
  writeSettings(bytes);
  makeWindows();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find(settingsPath()), std::string::npos) << messages()[0];
  EXPECT_EQ(w().ePortNum->text(), "99");
  EXPECT_TRUE(closeMainWindow());
  EXPECT_TRUE(saveFailedQuestions().empty()) << "the user was told once already";
  EXPECT_EQ(messages(), (std::vector<std::string>{messages()[0], kClosingBox}));
  EXPECT_EQ(readSettings(), bytes);
}

}  // namespace
