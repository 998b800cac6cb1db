#include "platform/gui/executable_folder.h"

#include <gtest/gtest.h>

#include "gui_fixture.h"

namespace gui_tests {
namespace {

class ExecutableFolderTest : public GuiFixture {};

TEST_F(ExecutableFolderTest, IsTheFolderOfTheBackendsExecutableWithItsSeparator) {
  EXPECT_EQ(qtm614::executableFolder(), "/headless/");
}

TEST_F(ExecutableFolderTest, OverrideGetsASeparatorAndCanBeUndone) {
  qtm614::overrideExecutableFolder("/tmp/somewhere");
  EXPECT_EQ(qtm614::executableFolder(), "/tmp/somewhere/");
  qtm614::overrideExecutableFolder("C:\\Users\\x\\");
  EXPECT_EQ(qtm614::executableFolder(), "C:\\Users\\x\\");
  // An executable whose folder is unknown: no separator turns it into the root folder.
  qtm614::overrideExecutableFolder("");
  EXPECT_EQ(qtm614::executableFolder(), "");
  qtm614::overrideExecutableFolder(std::nullopt);
  EXPECT_EQ(qtm614::executableFolder(), "/headless/");
}

}  // namespace
}  // namespace gui_tests
