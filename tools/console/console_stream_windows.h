#pragma once
// A stream buffer that writes the program's UTF-8 text to a standard handle: to a console as
// UTF-16 through WriteConsoleW (the console's own code page plays no part), to anything else (a
// pipe, a file) as the UTF-8 bytes themselves. Characters are never split between two writes.

#include <windows.h>

#include <streambuf>
#include <string>
#include <string_view>

namespace qtm614::console {

class HandleStreamBuffer : public std::streambuf {
 public:
  explicit HandleStreamBuffer(HANDLE handle);
  ~HandleStreamBuffer() override;
  HandleStreamBuffer(const HandleStreamBuffer&) = delete;
  HandleStreamBuffer& operator=(const HandleStreamBuffer&) = delete;

  bool isConsole() const { return console_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  // Writes the pending bytes up to the last whole character (all of them when `all`).
  void writePending(bool all);
  void write(std::string_view bytes);

  HANDLE handle_;
  bool console_;
  std::string pending_;
};

}  // namespace qtm614::console
