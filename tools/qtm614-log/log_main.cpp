/*
 * Puts the program together: it parses the arguments, opens the outputs, runs the rounds and
 * returns the exit code. The outputs come first, so one that cannot work ends the program before
 * any port is opened. The sinks list holds bare pointers; csv and extra own the objects and live
 * until after runLogger() returns.
 */
#include "tools/qtm614-log/log_main.h"

#include <memory>
#include <mutex>
#include <string>

#include "platform/csvlog/readings_csv.h"
#include "platform/tmex/diagnostics.h"
#include "tools/qtm614-log/csv_sink.h"
#include "tools/qtm614-log/logger.h"
#include "tools/qtm614-log/options.h"
#include "tools/qtm614-log/stop_signals.h"

namespace qtm614::logger {
namespace {

constexpr const char* kProgramName = "qtm614-log";

}  // namespace

int logMain(const std::vector<std::string>& args, const Extension& extension, std::ostream& out,
            std::ostream& err) {
  return logMain(args, extension, out, err, LogMainHooks{});
}

int logMain(const std::vector<std::string>& args, const Extension& extension, std::ostream& out,
            std::ostream& err, const LogMainHooks& hooks) {
  // Help counts only as the sole argument; next to others it goes through parseOptions() like any
  // option.
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    out << usageText(extension);
    return kExitOk;
  }
  const ParsedOptions parsed = parseOptions(args, extension);
  if (!parsed.options) {
    // The usage text goes to err here, so that out carries it only when it was asked for.
    err << kProgramName << ": " << parsed.error << "\n" << usageText(extension);
    return kExitUsage;
  }
  // Lines come from the rounds and from the MQTT client's thread: each is written whole, in one
  // piece, under one lock, so that two never mix.
  std::mutex logLock;
  const LogFunction log = [&err, &logLock](const std::string& text) {
    const std::string line = std::string(kProgramName) + ": " + text + "\n";
    const std::lock_guard<std::mutex> hold(logLock);
    err.write(line.data(), static_cast<std::streamsize>(line.size()));
    err.flush();
  };
  // The library's own messages (a device that cannot be opened) under the logger's name.
  tmex::setDiagnosticSink([&log](const tmex::Diagnostic& d) { log(std::string(d.text)); });

  std::unique_ptr<CsvSink> csv;
  std::unique_ptr<ReadingSink> extra;
  std::vector<ReadingSink*> sinks;
  int status = kExitOk;
  if (parsed.options->csvPath) {
    csv = hooks.csvLayer != nullptr
              ? std::make_unique<CsvSink>(*parsed.options->csvPath, log, *hooks.csvLayer)
              : std::make_unique<CsvSink>(*parsed.options->csvPath, log);
    if (const std::optional<std::string> failed = csv->open()) {
      log(*failed);
      status = kExitFailed;
    }
    sinks.push_back(csv.get());
  }
  // makeSink may be unset, and calling an empty std::function would throw. After a CSV failure it
  // is not tried at all.
  if (status == kExitOk && extension.makeSink) {
    std::string error;
    extra = extension.makeSink(log, error);
    if (!extra && !error.empty()) {
      log(error);
      status = kExitFailed;
    }
    if (extra) sinks.push_back(extra.get());
  }
  if (status == kExitOk) {
    // With a stop hook the process's signal handling is left as it is.
    if (!hooks.stopRequested) catchStopSignals();
    RunSettings run;
    run.options = *parsed.options;
    run.sinks = sinks;
    run.log = log;
    run.utcMillis = hooks.utcMillis ? hooks.utcMillis : csvlog::systemUtcMillis;
    run.stopRequested = hooks.stopRequested ? hooks.stopRequested : stopSignalled;
    run.maxRounds = hooks.maxRounds;
    status = runLogger(run);
  }
  // The installed sink refers to the local log, so it has to be replaced before returning, or a
  // later library message would call through a dead reference.
  tmex::setDiagnosticSink({});
  return status;
}

}  // namespace qtm614::logger
