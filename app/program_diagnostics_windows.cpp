// Windows: the program has no console, so the library's messages are shown in boxes.

#include "app/diagnostic_boxes.h"

void installProgramDiagnostics() {
  qtm614::tmex::setDiagnosticProgramName("qtm614");
  qtm614::tmex::setDiagnosticSink(diagnosticBoxSink());
}
