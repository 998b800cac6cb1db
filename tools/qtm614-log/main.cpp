/*
 * Starts the logger from the console entry point: it names the program for diagnostics, fills an
 * Extension with the MQTT hooks where they are built in, and returns what logMain makes of the
 * arguments.
 */
#include <ostream>
#include <string>
#include <vector>

#include "platform/tmex/diagnostics.h"
#include "tools/console/console_program.h"
#include "tools/qtm614-log/extension.h"
#include "tools/qtm614-log/log_main.h"
#ifdef QTM614_LOG_WITH_MQTT
#include "tools/qtm614-log/mqtt/mqtt_sink.h"
#endif

int qtm614::console::consoleProgram(const std::vector<std::string>& args, std::ostream& out,
                                    std::ostream& err) {
  qtm614::tmex::setDiagnosticProgramName("qtm614-log");
  qtm614::logger::Extension extension;
#ifdef QTM614_LOG_WITH_MQTT
  // The MQTT publisher (tools/qtm614-log/mqtt), in builds that have libmosquitto.
  namespace mqtt = qtm614::mqtt;
  // The lambdas below hold this object by reference, so it must live until logMain returns; apply
  // has to fill it before makeSink reads it.
  mqtt::MqttOptions options;
  extension.takes = mqtt::isMqttOption;
  extension.apply = [&options](std::string_view name, std::string_view value) {
    return mqtt::applyMqttOption(options, name, value);
  };
  extension.usage = mqtt::mqttUsage;
  // Without an MQTT option this gives no sink and leaves error untouched.
  extension.makeSink = [&options](qtm614::logger::LogFunction log, std::string& error) {
    return options.anyGiven ? mqtt::makeMqttSink(options, std::move(log), error) : nullptr;
  };
#endif
  return qtm614::logger::logMain(args, extension, out, err);
}
