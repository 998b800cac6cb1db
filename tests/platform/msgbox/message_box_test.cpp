/*
 * Checks that message text reaches whichever box function is installed, and standard error with a
 * newline added when the installed function is empty. The installed function outlives a single
 * test, so each test starts by installing what it needs.
 */
#include "platform/msgbox/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MessageBox, WithoutABoxTheTextGoesToStandardError) {
  qtm614::installMessageBox({});
  for (const std::string text : {"Bad params", "two\rlines", ""}) {
    ::testing::internal::CaptureStderr();
    qtm614::showMessage(text);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), text + "\n");
  }
}

TEST(MessageBox, InstalledBoxGetsEveryTextAndGivesWayToThePreviousOne) {
  std::vector<std::string> first;
  std::vector<std::string> second;
  qtm614::installMessageBox([&](const std::string& t) { first.push_back(t); });
  qtm614::showMessage("one");
  // Installing returns the function it displaces, here the lambda that fills first. Putting that
  // one back sends "three" to first again.
  qtm614::MessageBoxFunction previous =
      qtm614::installMessageBox([&](const std::string& t) { second.push_back(t); });
  qtm614::showMessage("two");
  qtm614::installMessageBox(previous);
  qtm614::showMessage("three");
  EXPECT_EQ(first, (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(second, (std::vector<std::string>{"two"}));

  // An empty function puts the standard-error box back.
  qtm614::installMessageBox({});
  ::testing::internal::CaptureStderr();
  qtm614::showMessage("four");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "four\n");
  EXPECT_EQ(first.size(), 2u);
}

}  // namespace
