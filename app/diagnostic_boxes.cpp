#include "app/diagnostic_boxes.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/msgbox/message_box.h"

namespace {

struct PendingBoxes {
  std::set<std::string> causesSeen;
  std::vector<std::string> texts;
};

PendingBoxes& pending() {
  static PendingBoxes boxes;
  return boxes;
}

}  // namespace

void installProgramDiagnostics() {
  pending() = PendingBoxes{};
  qtm614::tmex::setDiagnosticProgramName("qtm614");
  qtm614::tmex::setDiagnosticSink([](const qtm614::tmex::Diagnostic& d) {
    qtm614::tmex::writeDiagnosticToStandardError(d);
    if (pending().causesSeen.insert(std::string(d.cause)).second) {
      pending().texts.emplace_back(d.text);
    }
  });
}

void showPendingDiagnostics() {
  // One at a time, each taken before its box opens: the box's message loop may run a library
  // call that reports again, whose message then comes next.
  while (!pending().texts.empty()) {
    const std::string text = std::move(pending().texts.front());
    pending().texts.erase(pending().texts.begin());
    qtm614::showMessage(text);
  }
}
