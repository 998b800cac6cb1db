#pragma once
// The program's two windows, made as the program entry makes them: the main window into
// qtm614f1 (whose chip IDs and session handle the 1-Wire layer reads through
// pOneWireWindowFields), then the readings window into ReadingsF1. Destroying the record destroys
// both and clears the three references.

#include <memory>

#include "app/qtm614u1.h"
#include "readings/readings_window.h"

struct ProgramWindows {
  std::unique_ptr<Tqtm614f1> main;
  std::unique_ptr<TReadingsF1> readings;

  ProgramWindows();
  ~ProgramWindows();
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  // Shows both windows, the main window last so that it is the one activated.
  void show();
};
