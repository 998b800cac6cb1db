#pragma once
// Messages of the driver library for the person running the program (a device that cannot be
// opened, a kernel interface that is missing). The library never prints itself: it hands each
// message to the sink that the program installed. The default sink writes "NAME: text" to
// standard error, NAME being the program name that the program gave setDiagnosticProgramName
// (the text alone while none was given): the library cannot know whose process it runs in.
//
// Each message carries its cause, a short stable key ("ds2480b.open /dev/ttyUSB0"), so that a
// sink that shows boxes can show each cause once.

#include <functional>
#include <string>
#include <string_view>

namespace qtm614::tmex {

struct Diagnostic {
  std::string_view cause;
  std::string_view text;  // one line, without the program name
};

using DiagnosticSink = std::function<void(const Diagnostic&)>;

// Installs the sink (an empty function brings the default sink back) and returns the one it
// replaced, so that a caller can watch the messages and hand them on.
DiagnosticSink setDiagnosticSink(DiagnosticSink sink);
// What the default sink does, for a sink that keeps the line on standard error as well.
void writeDiagnosticToStandardError(const Diagnostic& d);
// The name the default sink writes before each message.
void setDiagnosticProgramName(std::string name);
std::string diagnosticProgramName();

// Called by the library's parts.
void reportDiagnostic(std::string_view cause, std::string_view text);

// While one of these lives, messages are dropped: the library tidies up at the program's exit
// without a word (session_table.cpp).
class DiagnosticsSilenced {
 public:
  DiagnosticsSilenced();
  ~DiagnosticsSilenced();
  DiagnosticsSilenced(const DiagnosticsSilenced&) = delete;
  DiagnosticsSilenced& operator=(const DiagnosticsSilenced&) = delete;
};

}  // namespace qtm614::tmex
