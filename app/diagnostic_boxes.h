#pragma once
// The driver library's messages for the person running the program, as message boxes titled as
// the program's own (a program started from a desktop menu or of the GUI subsystem has no
// standard error that anyone reads), and the line kept on standard error as "qtm614: text".
//
// A box never opens while the library is still inside an entry point: its message loop would let
// a timer tick call the library in the middle of that call. The messages wait until the caller
// has its answer and asks for them (showPendingDiagnostics), before its own box about the
// failure. Each cause is shown once per run, so that a device that stays missing does not ask for
// a click at every session start.

#include "platform/tmex/diagnostics.h"

// Installs the program's way of reporting the library's messages, with no cause shown yet (a new
// run, as far as the boxes go).
void installProgramDiagnostics();
// Opens a box for each message that came since the last call and whose cause no box has shown.
void showPendingDiagnostics();
