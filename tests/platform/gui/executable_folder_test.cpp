#include "platform/gui/executable_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

TEST(ExecutableFolder, IsTheFolderOfTheRunningProgramWithItsSeparator) {
  const std::string expected = QCoreApplication::applicationDirPath().toStdString() + "/";
  EXPECT_EQ(qtm614::executableFolder(), expected);
}

TEST(ExecutableFolder, OverrideGetsASeparatorAndCanBeUndone) {
  const std::string real = qtm614::executableFolder();
  qtm614::overrideExecutableFolder("/tmp/somewhere");
  EXPECT_EQ(qtm614::executableFolder(), "/tmp/somewhere/");
  qtm614::overrideExecutableFolder("/tmp/else/");
  EXPECT_EQ(qtm614::executableFolder(), "/tmp/else/");
  qtm614::overrideExecutableFolder(std::nullopt);
  EXPECT_EQ(qtm614::executableFolder(), real);
}

}  // namespace
