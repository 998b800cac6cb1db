// The per-user folder as the user sees it, not as root: tests run as root, who may write
// anywhere, so the user's side runs in a child as uid 65534.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/inifile/ini_file.h"
#include "platform/inifile/settings_place.h"
#include "tests/support/child_process.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"

namespace {

using qtm614::testing::ChildResult;
using qtm614::testing::kNobody;
using qtm614::testing::ReportFunction;
using qtm614::testing::runInChild;
using qtm614::testing::TempFolder;

// Makes the per-user folder below config and saves the settings there from the shipped default,
// as the program's first close does; reports the failure's text, or the folder's mode and owner.
int firstSave(const std::string& config, const std::string& shipped, const ReportFunction& report) {
  const std::string folder = config + "/qtm614/";
  if (auto failure = qtm614::makeFolders(folder)) {
    report(*failure);
    return 1;
  }
  qtm614::IniFile ini(folder + "QTM614ini.txt", shipped);
  ini.setString("Port", "Number", "5");
  if (auto error = ini.save()) {
    report(error->message());
    return 2;
  }
  struct stat st {};
  ::stat(folder.c_str(), &st);
  report(std::to_string(st.st_mode & 07777) + " " + std::to_string(st.st_uid));
  return 0;
}

class PerUserFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qtm614::testing::writeFile(shipped_, "[Port]\r\nNumber=1\r\n");
    ::chmod(shipped_.c_str(), 0644);
  }
  TempFolder root_;
  const std::string shipped_ = root_.file("QTM614ini-default.txt");
  const uid_t user_ = ::geteuid() == 0 ? kNobody : ::geteuid();
};

TEST_F(PerUserFolderTest, AMissingFolderInTheUsersOwnIsMadePrivateAtTheFirstSave) {
  const std::string home = root_.file("home");
  ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(home.c_str(), kNobody, kNobody), 0);
  }
  const std::string config = home + "/.config";  // missing too, as on a fresh account

  const ChildResult child =
      runInChild([&](const ReportFunction& report) { return firstSave(config, shipped_, report); });

  ASSERT_EQ(child.exitStatus, 0) << child.output;
  EXPECT_EQ(child.output, std::to_string(0700) + " " + std::to_string(user_));
  EXPECT_EQ(qtm614::testing::readFile(config + "/qtm614/QTM614ini.txt"), "[Port]\r\nNumber=5\r\n");
}

TEST_F(PerUserFolderTest, AFolderTheUserCannotWriteFailsTheSaveWithTheSystemsReason) {
  // Root's own folder (0755): the user may look but not write.
  const std::string config = root_.file("config");
  ASSERT_EQ(::mkdir(config.c_str(), 0755), 0);
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(config.c_str(), 0555), 0);
  }

  const ChildResult made =
      runInChild([&](const ReportFunction& report) { return firstSave(config, shipped_, report); });
  EXPECT_EQ(made.exitStatus, 1);
  EXPECT_EQ(made.output, config + "/qtm614: Permission denied");

  // The folder is there but is root's: the file cannot be made in it. (Made by this user, who
  // as another user than root must first be able to write its parent again.)
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(config.c_str(), 0755), 0);
  }
  ASSERT_EQ(::mkdir((config + "/qtm614").c_str(), 0755), 0);
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod((config + "/qtm614").c_str(), 0555), 0);
  }
  const ChildResult saved =
      runInChild([&](const ReportFunction& report) { return firstSave(config, shipped_, report); });
  EXPECT_EQ(saved.exitStatus, 2);
  EXPECT_EQ(saved.output.rfind(config + "/qtm614/QTM614ini.txt: ", 0), 0u) << saved.output;
  EXPECT_NE(saved.output.find("Permission denied"), std::string::npos) << saved.output;
}

}  // namespace
