// The temporary folder of a test: where it is made, how its path reads, that it goes away with
// everything in it, and the error when it cannot be made.

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/support/file_contents.h"

namespace qtm614::testing {
namespace {

namespace fs = std::filesystem;

TEST(TempFolder, IsAFreshFolderUnderTheTemporaryFolderOpenToOthers) {
  const TempFolder a("qtm614-support-");
  const TempFolder b("qtm614-support-");
  EXPECT_NE(a.path(), b.path());
  EXPECT_EQ(fs::path(a.path()).parent_path(), fs::temp_directory_path());
  // rfind with position 0 can match only at the start, so this checks the prefix.
  EXPECT_EQ(fs::path(a.path()).filename().string().rfind("qtm614-support-", 0), 0u) << a.path();
  EXPECT_TRUE(fs::is_directory(a.path()));
  EXPECT_TRUE(fs::is_empty(a.path()));
  struct stat st {};
  ASSERT_EQ(::stat(a.path().c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permission bits, so the mode must be exactly
  // 0755, whatever the umask is.
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_NE(a.path().back(), '/');
  EXPECT_EQ(a.pathWithSlash(), a.path() + "/");
  EXPECT_EQ(a.file("x.txt"), a.path() + "/x.txt");
}

TEST(TempFolder, GoesAwayWithEverythingInItEvenWhatWasMadeReadOnly) {
  std::string path;
  {
    const TempFolder folder;
    // Copied out, because the folder object is gone when the path is checked.
    path = folder.path();
    fs::create_directories(folder.file("sub/deeper"));
    ASSERT_TRUE(writeFile(folder.file("sub/deeper/settings.txt"), "x"));
    ASSERT_TRUE(writeFile(folder.file("top.txt"), "y"));
    fs::create_symlink(folder.file("top.txt"), folder.file("link"));
    // With 0555 an ordinary user can list a folder but not delete from it, so removal works only
    // after the destructor has given write permission back, at both levels.
    fs::permissions(folder.file("sub/deeper"), fs::perms(0555));
    fs::permissions(folder.file("sub"), fs::perms(0555));
    // Only the top level is listed, so "deeper" and the settings file do not appear.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"link", "sub", "top.txt"}));
  }
  EXPECT_FALSE(fs::exists(path)) << path;
}

TEST(TempFolder, ThatCannotBeMadeSaysWhereAndWhy) {
  try {
    // The slash puts the new folder inside one that does not exist. Only the last level is ever
    // created, so the first attempt ends with an error.
    const TempFolder folder("no-such-folder-of-qtm614/x-");
    ADD_FAILURE() << "made " << folder.path();
  } catch (const std::runtime_error& e) {
    const std::string said = e.what();
    // The message carries the pattern with its X's, not the random name that was tried.
    EXPECT_NE(said.find("no-such-folder-of-qtm614/x-XXXXXX"), std::string::npos) << said;
    EXPECT_NE(said.find("No such file or directory"), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace qtm614::testing
