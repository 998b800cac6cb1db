// The program entry: the application, the main window, the readings window, the message loop.

#include <QApplication>

#include "app/program_windows.h"
#include "platform/gui/qt_boxes.h"
#include "platform/tmex/diagnostics.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  qtm614::tmex::setDiagnosticProgramName("qtm614");
  // Closing the main window ends the program, even while the readings window is still up.
  QApplication::setQuitOnLastWindowClosed(false);
  qtm614::installQtBoxes();
  ProgramWindows windows;
  windows.show();
  return QApplication::exec();
}
