#include "app/diagnostic_boxes.h"

#include <memory>
#include <set>
#include <string>

#include "platform/msgbox/message_box.h"

qtm614::tmex::DiagnosticSink diagnosticBoxSink() {
  auto shown = std::make_shared<std::set<std::string>>();
  return [shown](const qtm614::tmex::Diagnostic& d) {
    if (!shown->insert(std::string(d.cause)).second) return;
    qtm614::showMessage(std::string(d.text));
  };
}
