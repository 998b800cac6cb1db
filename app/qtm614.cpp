// The program entry: the toolkit, the main window, the readings window, the message loop.

#include "app/program_windows.h"
#include "platform/gui/application.h"
#include "platform/gui/toolkit.h"
#include "platform/tmex/diagnostics.h"

int main(int argc, char* argv[]) {
  const auto toolkit = qtm614::createToolkitBackend(argc, argv);
  qtm614::installBackend(toolkit.get());
  qtm614::tmex::setDiagnosticProgramName("qtm614");
  int status = 0;
  {
    ProgramWindows windows;
    windows.show();
    // Closing the main window ends the loop, even while the readings window is still up.
    status = qtm614::runMessageLoop();
  }
  qtm614::installBackend(nullptr);
  return status;
}
