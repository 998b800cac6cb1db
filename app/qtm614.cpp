// The program entry: the toolkit, the main window, the readings window, the message loop.

#include "app/diagnostic_boxes.h"
#include "app/program_windows.h"
#include "platform/gui/application.h"
#include "platform/gui/toolkit.h"
#include "platform/tmex/session_table.h"

int main(int argc, char* argv[]) {
  const auto toolkit = qtm614::createToolkitBackend(argc, argv);
  qtm614::installBackend(toolkit.get());
  installProgramDiagnostics();
  int status = 0;
  {
    ProgramWindows windows;
    windows.show();
    // Closing the main window ends the loop, even while the readings window is still up.
    status = qtm614::runMessageLoop();
  }
  // Closing ends only the start-up's valid session; the library ends the others now, rather than
  // leave a strong pull-up on while the toolkit winds down.
  qtm614::tmex::endSessionsAtExit();
  qtm614::installBackend(nullptr);
  return status;
}
