// The wide entry point: the arguments as the system holds them (UTF-16), made UTF-8; the
// program's text to the standard handles as console_stream_windows.h says.

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/winapi/wide_text.h"
#include "tools/console/console_program.h"
#include "tools/console/console_stream_windows.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(qtm614::winapi::narrow(argv[i]));
  qtm614::console::HandleStreamBuffer outBuffer(GetStdHandle(STD_OUTPUT_HANDLE));
  qtm614::console::HandleStreamBuffer errBuffer(GetStdHandle(STD_ERROR_HANDLE));
  std::ostream out(&outBuffer);
  std::ostream err(&errBuffer);
  err.setf(std::ios::unitbuf);  // as std::cerr: each message goes out at once
  const int status = qtm614::console::consoleProgram(args, out, err);
  out.flush();
  err.flush();
  return status;
}
