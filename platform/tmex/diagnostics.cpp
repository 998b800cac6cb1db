#include "platform/tmex/diagnostics.h"

#include <cerrno>
#include <cstdio>
#include <utility>

namespace qtm614::tmex {
namespace {

std::string& programName() {
#if defined(__GLIBC__)
  static std::string name = program_invocation_short_name;
#else
  static std::string name = "qtm614";
#endif
  return name;
}

DiagnosticSink& installedSink() {
  static DiagnosticSink sink;
  return sink;
}

void toStandardError(const Diagnostic& d) {
  const std::string line = programName() + ": " + std::string(d.text) + "\n";
  std::fputs(line.c_str(), stderr);
}

}  // namespace

void setDiagnosticSink(DiagnosticSink sink) { installedSink() = std::move(sink); }

void setDiagnosticProgramName(std::string name) { programName() = std::move(name); }

std::string diagnosticProgramName() { return programName(); }

void reportDiagnostic(std::string_view cause, std::string_view text) {
  const Diagnostic d{cause, text};
  if (const DiagnosticSink& sink = installedSink()) {
    sink(d);
  } else {
    toStandardError(d);
  }
}

}  // namespace qtm614::tmex
