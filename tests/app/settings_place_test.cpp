// The settings file of an installed copy, in the user's own folder, and of a copy whose folder
// is unknown: what the main window reads, shows and writes.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/gui/executable_folder.h"
#include "tests/support/file_contents.h"
#include "window_fixture.h"

namespace {

namespace fs = std::filesystem;
using qtm614::testing::readFile;
using qtm614::testing::writeFile;

// Runs the main window on settings files laid out in two ways. InstalledCopyTest builds a small
// installed tree in the test's folder and points the user's configuration folder into it;
// PortableCopyTest starts without the marker file. The tests put files and overrides in place
// before makeWindows(), because the window chooses and loads its settings there, and
// closeMainWindow() then triggers the save. What happened is judged from the boxes, the message
// texts, the standard error output and the files left on disk.
constexpr char kClosingBox[] = "(Tmp for debugging) \"FormClose\" executed.";
// The package's default: simulated network 1 and its chip.
constexpr char kShipped[] =
    "[Port]\r\nNumber=1\r\nAdapterType=0\r\n\r\n[Chip]\r\nID-Chip A=B1017A3C12646128\r\n\r\n"
    "[Timings]\r\nTture Conversion Allowance=800\r\nSecs Between Reads=1\r\n\r\n"
    "[View]\r\nShow Raw Values=Yes\r\n";

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
 public:
  // Only the pointer to the name is kept, and the destructor uses it again, so the name must
  // outlive this object; a string literal does.
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv(), which may invalidate the pointer that getenv()
    // returned.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    // A variable that was not set before is removed again, since set but empty is a different
    // state from not set.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// An installed copy: the program in usr/bin/, the package's marker and default in
// usr/share/qtm614/, the user's configuration folder in config/.
class InstalledCopyTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    fs::create_directories(folder() + "usr/bin");
    fs::create_directories(folder() + "usr/share/qtm614");
    writeFile(folder() + "usr/share/qtm614/qtm614-installed.txt", "installed\n");
    writeFile(folder() + "usr/share/qtm614/QTM614ini-default.txt", kShipped);
    // This must come before makeWindows(). The marker and the default are then found in
    // usr/share/qtm614, beside the bin folder.
    qtm614::overrideExecutableFolder(folder() + "usr/bin/");
  }
  std::string perUserFile() const { return folder() + "config/qtm614/QTM614ini.txt"; }

  // Set while the fixture is being constructed, before SetUp() runs, so folder() must already give
  // its path by then. The old value returns when the fixture is destroyed.
  ScopedVariable configHome_{"XDG_CONFIG_HOME", folder() + "config"};
};

TEST_F(InstalledCopyTest, FirstStartReadsTheShippedDefaultAndTheFirstCloseMakesTheUsersFile) {
  ::testing::internal::CaptureStderr();
  makeWindows();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "qtm614: settings file " + perUserFile() + " (not there yet: starting from " +
                folder() + "usr/share/qtm614/QTM614ini-default.txt)\n");
  EXPECT_TRUE(messages().empty()) << messages()[0];
  EXPECT_EQ(w().eAdapterType->text(), "0");
  EXPECT_EQ(w().ePortNum->text(), "1");
  EXPECT_EQ(w().eChipID0->text(), "B1017A3C12646128");
  EXPECT_EQ(w().laTutsURL->caption(), "How to use QTM614: /usr/share/doc/qtm614/README.md");
  // SetUp() leaves config/ unmade on purpose, so its absence here shows that loading creates no
  // folders.
  EXPECT_FALSE(fs::exists(folder() + "config")) << "nothing is made before the first save";

  w().ePortNum->setText("2");
  ASSERT_TRUE(closeMainWindow());
  EXPECT_EQ(messages(), std::vector<std::string>{kClosingBox});
  // Swapping the eight characters of "Number=1" for "Number=2" gives the whole expected file, so
  // the user's file must match the shipped one in every other byte.
  std::string expected = kShipped;
  expected.replace(expected.find("Number=1"), 8, "Number=2");
  EXPECT_EQ(readFile(perUserFile()), expected);
  EXPECT_EQ(readFile(folder() + "usr/share/qtm614/QTM614ini-default.txt"), kShipped);
  EXPECT_FALSE(fs::exists(folder() + "usr/bin/QTM614ini.txt"));
}

// Each possible source holds its own port number: 7 in the user's file, 4 beside the program and 1
// in the shipped default. The number in the box therefore tells which one was read.
TEST_F(InstalledCopyTest, TheUsersFileIsReadAndTheOneBesideTheProgramIsNot) {
  fs::create_directories(folder() + "config/qtm614");
  writeFile(perUserFile(), "[Port]\r\nNumber=7\r\n");
  writeFile(folder() + "usr/bin/QTM614ini.txt", "[Port]\r\nNumber=4\r\n");
  ::testing::internal::CaptureStderr();
  makeWindows();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "qtm614: settings file " + perUserFile() + "\n");
  EXPECT_EQ(w().ePortNum->text(), "7");
  EXPECT_EQ(w().eAdapterType->text(), "99") << "the program's default, not the shipped file's";
  ASSERT_TRUE(closeMainWindow());
  EXPECT_EQ(readFile(folder() + "usr/bin/QTM614ini.txt"), "[Port]\r\nNumber=4\r\n");
}

TEST_F(InstalledCopyTest, AUsersFolderThatCannotBeMadeIsTheSavesFailureNamedInTheQuestion) {
  // A regular file named config makes it impossible to create config/qtm614, which gives the "Not
  // a directory" reason expected below.
  writeFile(folder() + "config", "a file where the folder should be");
  makeWindows();
  answerNextSaveFailure(qtm614::SaveFailedChoice::CloseWithoutSaving);
  EXPECT_TRUE(closeMainWindow());
  ASSERT_EQ(saveFailedQuestions().size(), 1u);
  EXPECT_EQ(saveFailedQuestions()[0], "The settings could not be saved to " + folder() +
                                          "config/qtm614: Not a directory.\rTry again, or close "
                                          "without saving?");
}

// A copy run where it was built or unpacked (no marker), or one whose folder is unknown.
class PortableCopyTest : public WindowFixture {};

TEST_F(PortableCopyTest, TheBuildTreesCopyPointsToTheReadmeInItsSourceFolder) {
  makeWindows();
  EXPECT_EQ(w().laTutsURL->caption(), "How to use QTM614: README.md in its source folder");
}

TEST_F(PortableCopyTest, AnUnknownExecutableFolderGivesDefaultsOneBoxAndSavesNowhere) {
  // A settings file in the current folder plays no part.
  const fs::path before = fs::current_path();
  // The settings file written next now lies in the current folder, so a lookup by bare file name
  // would find it and show 1 instead of 99.
  fs::current_path(folder());
  writeSettings("[Port]\r\nNumber=1\r\n");
  qtm614::overrideExecutableFolder("");
  ::testing::internal::CaptureStderr();
  makeWindows();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(w().ePortNum->text(), "99");
  ASSERT_TRUE(closeMainWindow());
  fs::current_path(before);

  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "No settings file can be used: the program's own folder could not be "
                            "found.\rThe default settings are used, and nothing is saved when the "
                            "program closes.",
                            kClosingBox}));
  EXPECT_EQ(said,
            "qtm614: no settings file: the program's own folder could not be found; the default "
            "settings are used and nothing is saved\n");
  EXPECT_EQ(readSettings(), "[Port]\r\nNumber=1\r\n");
  // Listing the folder also catches a stray file under another name, which comparing the settings
  // file alone would miss.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"QTM614ini.txt"}) << "nothing saved anywhere";
}

}  // namespace
