/*
 * Messages go to the installed sink, or to standard error if it is empty, unless a silencer is
 * alive.
 */
#include "platform/tmex/diagnostics.h"

#include <cstdio>
#include <utility>

namespace qtm614::tmex {
namespace {

// A function-local static is built on first use, so it also works during static initialisation
// elsewhere.
std::string& programName() {
  static std::string name;
  return name;
}

DiagnosticSink& installedSink() {
  static DiagnosticSink sink;
  return sink;
}

// A count lets silencers nest: with two alive, destroying one leaves 1 and messages stay dropped.
int silenced = 0;

}  // namespace

void writeDiagnosticToStandardError(const Diagnostic& d) {
  const std::string& name = programName();
  const std::string line = (name.empty() ? "" : name + ": ") + std::string(d.text) + "\n";
  std::fputs(line.c_str(), stderr);
}

DiagnosticSink setDiagnosticSink(DiagnosticSink sink) {
  return std::exchange(installedSink(), std::move(sink));
}

void setDiagnosticProgramName(std::string name) { programName() = std::move(name); }

std::string diagnosticProgramName() { return programName(); }

void reportDiagnostic(std::string_view cause, std::string_view text) {
  if (silenced > 0) return;
  // Diagnostic only views the caller's text, so a sink that keeps it must copy it.
  const Diagnostic d{cause, text};
  if (const DiagnosticSink& sink = installedSink()) {
    sink(d);
  } else {
    writeDiagnosticToStandardError(d);
  }
}

DiagnosticsSilenced::DiagnosticsSilenced() { ++silenced; }

DiagnosticsSilenced::~DiagnosticsSilenced() { --silenced; }

}  // namespace qtm614::tmex
