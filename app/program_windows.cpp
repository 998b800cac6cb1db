/*
 * Builds the main window first and destroys it last, so its global pointers stay valid while the
 * readings window exists.
 */
#include "app/program_windows.h"

ProgramWindows::ProgramWindows() {
  main = qtm614::createForm(qtm614f1);
  pOneWireWindowFields = main.get();
  readings = qtm614::createForm(ReadingsF1);
}

ProgramWindows::~ProgramWindows() {
  readings.reset();
  ReadingsF1 = nullptr;
  main.reset();
  qtm614f1 = nullptr;
  pOneWireWindowFields = nullptr;
}

void ProgramWindows::show() {
  readings->show();
  main->show();
}
