#pragma once
// The entry point of our console programs. Each program defines consoleProgram(); this library
// supplies the system's entry point around it, so that every console program reads its
// arguments and writes its text the same way:
// - arguments as UTF-8 (on Windows taken from the wide entry point, wmain, never from the ANSI
//   code page, which cannot hold every name);
// - out and err take UTF-8; on Windows a console gets it through WriteConsoleW, in whatever code
//   page the console uses, and a pipe or a file gets the UTF-8 bytes unchanged.
//
// Link a program with qtm614_add_console_program() (tools/console/CMakeLists.txt).

#include <ostream>
#include <string>
#include <vector>

namespace qtm614::console {

// The program itself: the arguments after its name; returns the exit status.
int consoleProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qtm614::console
