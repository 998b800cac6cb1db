// On Windows the program shows the library's messages in boxes: a device that cannot be opened is
// named with the system's reason, once however often the session start is tried.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/diagnostic_boxes.h"
#include "platform/msgbox/message_box.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/tmex_api.h"

namespace {

TEST(ProgramDiagnostics, AnUnopenableComPortIsShownInOneBoxWithTheReason) {
  std::vector<std::string> shown;
  const auto previous =
      qtm614::installMessageBox([&](const std::string& t) { shown.push_back(t); });
  installProgramDiagnostics();
  // COM44 of the test prefix leads to a link that no test has made.
  for (int attempt = 0; attempt < 3; ++attempt) {
    EXPECT_EQ(TMExtendedStartSession(44, qtm614::tmex::kOurDs2480bPortType, nullptr), 0);
  }
  ASSERT_EQ(shown.size(), 1U);
  const std::string opening = R"(cannot open \\.\COM44: )";
  EXPECT_EQ(shown[0].rfind(opening, 0), 0U) << shown[0];
  EXPECT_GT(shown[0].size(), opening.size()) << shown[0];
  qtm614::tmex::setDiagnosticSink({});
  qtm614::installMessageBox(previous);
}

}  // namespace
