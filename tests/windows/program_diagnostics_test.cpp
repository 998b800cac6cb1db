// On Windows the program shows the library's messages in boxes: a COM port that does not exist is
// named as the person knows it, with what to do and the system's reason, once however often the
// session start is tried, and only once the library's call has returned.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/diagnostic_boxes.h"
#include "platform/msgbox/message_box.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/tmex_api.h"

namespace {

TEST(ProgramDiagnostics, AComPortThatDoesNotExistIsShownInOneBoxAfterTheCall) {
  std::vector<std::string> shown;
  const auto previous =
      qtm614::installMessageBox([&](const std::string& t) { shown.push_back(t); });
  installProgramDiagnostics();
  // The test prefix maps no COM200.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::size_t before = shown.size();
    EXPECT_EQ(TMExtendedStartSession(200, qtm614::tmex::kOurDs2480bPortType, nullptr), 0);
    EXPECT_EQ(shown.size(), before) << "a box opened inside the call";
    showPendingDiagnostics();
  }
  ASSERT_EQ(shown.size(), 1U);
  const std::string opening =
      "cannot open COM200: COM200 does not exist on this computer; Device Manager lists the ports "
      "(";
  EXPECT_EQ(shown[0].rfind(opening, 0), 0U) << shown[0];
  EXPECT_GT(shown[0].size(), opening.size() + 1) << shown[0];
  EXPECT_EQ(shown[0].back(), ')') << shown[0];
  qtm614::tmex::setDiagnosticSink({});
  qtm614::installMessageBox(previous);
}

}  // namespace
