/*
 * Names the library's diagnostics, then hands the arguments and both streams to scanMain, whose
 * status it returns.
 */
#include "platform/tmex/diagnostics.h"
#include "tools/console/console_program.h"
#include "tools/qtm614-scan/scan.h"

int qtm614::console::consoleProgram(const std::vector<std::string>& args, std::ostream& out,
                                    std::ostream& err) {
  qtm614::tmex::setDiagnosticProgramName("qtm614-scan");
  return qtm614::scan::scanMain(args, out, err);
}
