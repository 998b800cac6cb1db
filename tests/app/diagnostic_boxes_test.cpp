// The library's messages as the program reports them: each line on standard error at once, a box
// for each cause once per run, and no box until the caller asks for the waiting ones.

#include "app/diagnostic_boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/msgbox/message_box.h"

namespace {

using qtm614::tmex::reportDiagnostic;

class DiagnosticBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = qtm614::installMessageBox([this](const std::string& t) { shown.push_back(t); });
    installProgramDiagnostics();
  }
  void TearDown() override {
    qtm614::tmex::setDiagnosticSink({});
    qtm614::installMessageBox(previous_);
  }
  std::vector<std::string> shown;

 private:
  qtm614::MessageBoxFunction previous_;
};

TEST_F(DiagnosticBoxes, MessagesWaitForTheCallerAndEachCauseIsShownOnce) {
  ::testing::internal::CaptureStderr();
  reportDiagnostic("ds2480b.open COM3", "cannot open COM3: in use");
  reportDiagnostic("ds2480b.open COM3", "cannot open COM3: in use");
  reportDiagnostic("ds2480b.open COM4", "cannot open COM4: missing");
  EXPECT_TRUE(shown.empty());
  showPendingDiagnostics();
  // The same cause with another text (the reason changed) is still the same cause.
  reportDiagnostic("ds2480b.open COM4", "cannot open COM4: in use");
  showPendingDiagnostics();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "qtm614: cannot open COM3: in use\nqtm614: cannot open COM3: in use\n"
            "qtm614: cannot open COM4: missing\nqtm614: cannot open COM4: in use\n");
  EXPECT_EQ(shown,
            (std::vector<std::string>{"cannot open COM3: in use", "cannot open COM4: missing"}));
  // Another run shows them again.
  installProgramDiagnostics();
  ::testing::internal::CaptureStderr();
  reportDiagnostic("ds2480b.open COM3", "again");
  showPendingDiagnostics();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(shown.back(), "again");
}

// A library call made from a box's message loop (a timer tick) may report again: its message is
// shown next, once the box is answered, and no box is shown twice.
TEST_F(DiagnosticBoxes, AMessageReportedWhileABoxIsOpenComesNext) {
  qtm614::installMessageBox([this](const std::string& t) {
    shown.push_back(t);
    if (shown.size() == 1) reportDiagnostic("second", "reported inside the first box");
  });
  ::testing::internal::CaptureStderr();
  reportDiagnostic("first", "first");
  reportDiagnostic("third", "third");
  showPendingDiagnostics();
  showPendingDiagnostics();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(shown, (std::vector<std::string>{"first", "third", "reported inside the first box"}));
}

}  // namespace
