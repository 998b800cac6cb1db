// POSIX systems hand the arguments over as bytes (UTF-8 in every usual locale) and take text the
// same way: the standard streams carry it unchanged.

#include <iostream>
#include <string>
#include <vector>

#include "tools/console/console_program.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return qtm614::console::consoleProgram(args, std::cout, std::cerr);
}
