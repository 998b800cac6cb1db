// Settings files that cannot be written or read: the user is told, and never locked in.

#include <filesystem>
#include <fstream>
#ifdef _WIN32
#include <windows.h>

#include "platform/winapi/error_text.h"
#endif

#include "platform/gui/executable_folder.h"
#include "window_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr char kClosingBox[] = "(Tmp for debugging) \"FormClose\" executed.";
// The system's reasons: a path that runs through a regular file, and a folder opened as a file.
#ifdef _WIN32
const std::string kThroughAFile = qtm614::winapi::errorText(ERROR_PATH_NOT_FOUND);
const std::string kAFolder = qtm614::winapi::errorText(ERROR_ACCESS_DENIED);
#else
const std::string kThroughAFile = "Not a directory";
const std::string kAFolder = "Is a directory";
#endif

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
  EXPECT_NE(question.find(kThroughAFile), std::string::npos) << question;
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
  std::ifstream saved(folder() + "plain-file/sub/QTM614ini.txt", std::ios::binary);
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
  EXPECT_NE(messages()[0].find(kAFolder), std::string::npos) << messages()[0];
  EXPECT_EQ(w().ePortNum->text(), "99");
  EXPECT_EQ(w().eChipID0->text(), "1111.2222.3333.4444");
  EXPECT_TRUE(closeMainWindow());
  EXPECT_TRUE(saveFailedQuestions().empty()) << "the user was told once already";
  EXPECT_EQ(messages(), (std::vector<std::string>{messages()[0], kClosingBox}));
  EXPECT_TRUE(fs::is_directory(settingsPath()));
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
