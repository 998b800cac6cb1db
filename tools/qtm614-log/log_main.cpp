#include "tools/qtm614-log/log_main.h"

namespace qtm614::logger {

int logMain(const std::vector<std::string>& args, const Extension& extension, std::ostream& out,
            std::ostream& err) {
  (void)extension;
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    out << "usage: qtm614-log TYPE PORT [options]\n";
    return kExitOk;
  }
  err << "qtm614-log: expected TYPE and PORT\nusage: qtm614-log TYPE PORT [options]\n";
  return kExitUsage;
}

}  // namespace qtm614::logger
