// Linux: the library's messages go to standard error, as "qtm614: text".

#include "app/diagnostic_boxes.h"

void installProgramDiagnostics() { qtm614::tmex::setDiagnosticProgramName("qtm614"); }
