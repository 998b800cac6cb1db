#pragma once
// The MQTT publisher of the logger, on libmosquitto: states of the readings, the logger's
// availability and Home Assistant discovery, through a bounded queue of its own.

#include <functional>
#include <memory>
#include <string>

#include "tools/qtm614-log/mqtt/mqtt_options.h"
#include "tools/qtm614-log/reading_sink.h"

namespace qtm614::mqtt {

// Reconnection waits: 1 s, doubling, at most this long.
inline constexpr unsigned kMaxReconnectDelaySeconds = 60;

// Starts the client (its network thread first, then the first connection attempt, so that a
// broker that is away at start is retried like one that went away later). Returns nullptr with
// the error set when the options cannot work: no --mqtt, an unreadable password or CA file, a
// password without a user name. `log` gets one line per event, possibly from the client's thread;
// it never sees the password.
std::unique_ptr<ReadingSink> makeMqttSink(const MqttOptions& options,
                                          std::function<void(const std::string&)> log,
                                          std::string& error);

}  // namespace qtm614::mqtt
