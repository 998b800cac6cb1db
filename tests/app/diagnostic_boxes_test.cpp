// The library's messages as boxes: the text alone, each cause once per run.

#include "app/diagnostic_boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/msgbox/message_box.h"

namespace {

using qtm614::tmex::Diagnostic;

TEST(DiagnosticBoxes, EachCauseIsShownOnceWithItsText) {
  std::vector<std::string> shown;
  const auto previous =
      qtm614::installMessageBox([&](const std::string& t) { shown.push_back(t); });
  const auto sink = diagnosticBoxSink();
  sink(Diagnostic{"ds2480b.open COM3", "cannot open COM3: Access is denied"});
  sink(Diagnostic{"ds2480b.open COM3", "cannot open COM3: Access is denied"});
  sink(Diagnostic{"ds2480b.open COM4", "cannot open COM4: File not found"});
  // The same cause with another text (the reason changed) is still the same cause.
  sink(Diagnostic{"ds2480b.open COM4", "cannot open COM4: Access is denied"});
  EXPECT_EQ(shown, (std::vector<std::string>{"cannot open COM3: Access is denied",
                                             "cannot open COM4: File not found"}));
  // Another sink (another run) shows them again.
  diagnosticBoxSink()(Diagnostic{"ds2480b.open COM3", "again"});
  EXPECT_EQ(shown.back(), "again");
  qtm614::installMessageBox(previous);
}

}  // namespace
