#pragma once
// The driver library's messages for the person running the program, as message boxes: a program
// of the GUI subsystem (Windows) has no standard error that anyone reads. Each cause is shown once
// per run, so that a device that stays missing does not ask for a click at every session start.

#include "platform/tmex/diagnostics.h"

// A sink with its own record of the causes shown.
qtm614::tmex::DiagnosticSink diagnosticBoxSink();

// Installs the way this system's program reports the library's messages: standard error under the
// program's name on Linux (program_diagnostics_posix.cpp), boxes on Windows
// (program_diagnostics_windows.cpp).
void installProgramDiagnostics();
