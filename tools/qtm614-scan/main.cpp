#include <iostream>
#include <string>
#include <vector>

#include "platform/tmex/diagnostics.h"
#include "tools/qtm614-scan/scan.h"

int main(int argc, char** argv) {
  qtm614::tmex::setDiagnosticProgramName("qtm614-scan");
  const std::vector<std::string> args(argv + 1, argv + argc);
  return qtm614::scan::scanMain(args, std::cout, std::cerr);
}
