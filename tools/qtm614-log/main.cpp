#include <iostream>
#include <string>
#include <vector>

#include "platform/tmex/diagnostics.h"
#include "tools/qtm614-log/extension.h"
#include "tools/qtm614-log/log_main.h"

int main(int argc, char** argv) {
  qtm614::tmex::setDiagnosticProgramName("qtm614-log");
  const std::vector<std::string> args(argv + 1, argv + argc);
  // A build with an MQTT client library fills this in (tools/qtm614-log/mqtt).
  const qtm614::logger::Extension extension;
  return qtm614::logger::logMain(args, extension, std::cout, std::cerr);
}
