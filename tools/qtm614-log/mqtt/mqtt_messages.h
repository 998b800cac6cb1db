#pragma once
// What the logger publishes, as topics and payloads: a reading's state, the availability of the
// logger, and Home Assistant's discovery config of each chip.

#include <cstdint>
#include <string>

#include "tools/qtm614-log/reading_sink.h"

namespace qtm614::mqtt {

struct TopicScheme {
  std::string topicPrefix;      // "qtm614"
  std::string discoveryPrefix;  // "homeassistant"
  std::string host;             // already topic-safe
};

// <prefix>/<host>/<rom>/state
std::string stateTopic(const TopicScheme& scheme, const std::string& rom);
// {"temperature":21.5,"status":"ok","time":"..."}; the temperature is null unless the status is
// ok, so that a consumer shows the sensor as unknown rather than a wrong value.
std::string statePayload(const LoggedReading& reading);

// <prefix>/<host>/status: "online" (retained, at every connect) or "offline" (the will, and at a
// clean end).
std::string availabilityTopic(const TopicScheme& scheme);
inline constexpr const char* kOnline = "online";
inline constexpr const char* kOffline = "offline";

// <discovery prefix>/status: Home Assistant says "online" there when it (re)starts.
std::string discoveryStatusTopic(const TopicScheme& scheme);
// <discovery prefix>/sensor/qtm614_<rom>/temperature/config
std::string discoveryTopic(const TopicScheme& scheme, const std::string& rom);
std::string discoveryPayload(const TopicScheme& scheme, const std::string& rom,
                             std::uint8_t family);

}  // namespace qtm614::mqtt
