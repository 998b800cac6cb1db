#include <iostream>
#include <string>
#include <vector>

#include "tools/qtm614-scan/scan.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return qtm614::scan::scanMain(args, std::cout, std::cerr);
}
