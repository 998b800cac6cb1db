/*
 * Builds the MQTT topics and JSON payloads from a topic scheme and a reading, without keeping any
 * state. The discovery payload names the same state and availability topics that the readings and
 * the logger's status are published under, so both sides must go on using the same functions.
 */
#include "tools/qtm614-log/mqtt/mqtt_messages.h"

#include "tools/qtm614-log/mqtt/json_text.h"
#include "tools/qtm614-scan/scan.h"

namespace qtm614::mqtt {

std::string stateTopic(const TopicScheme& scheme, const std::string& rom) {
  return scheme.topicPrefix + "/" + scheme.host + "/" + rom + "/state";
}

std::string statePayload(const LoggedReading& reading) {
  // A reading with any other status loses its number here, even if celsius holds one, and
  // jsonNumber then writes null.
  const std::optional<double> temperature =
      reading.status == "ok" ? reading.celsius : std::optional<double>();
  return "{\"temperature\":" + jsonNumber(temperature) +
         ",\"status\":" + jsonString(reading.status) +
         ",\"time\":" + jsonString(reading.timestamp) + "}";
}

std::string availabilityTopic(const TopicScheme& scheme) {
  return scheme.topicPrefix + "/" + scheme.host + "/status";
}

std::string discoveryStatusTopic(const TopicScheme& scheme) {
  return scheme.discoveryPrefix + "/status";
}

std::string discoveryTopic(const TopicScheme& scheme, const std::string& rom) {
  return scheme.discoveryPrefix + "/sensor/qtm614_" + rom + "/temperature/config";
}

std::string discoveryPayload(const TopicScheme& scheme, const std::string& rom,
                             std::uint8_t family) {
  const std::string chip = scan::familyName(family);
  // The degree sign is a string literal of its own, since "\xB0C" would be read as one hex escape.
  // The fixed parts are valid JSON already; whatever varies goes through jsonString.
  return "{\"state_topic\":" + jsonString(stateTopic(scheme, rom)) +
         ",\"value_template\":" + jsonString("{{ value_json.temperature }}") +
         ",\"device_class\":\"temperature\",\"state_class\":\"measurement\"" +
         ",\"unit_of_measurement\":" +
         jsonString(
             "\xC2\xB0"
             "C") +
         ",\"unique_id\":" + jsonString("qtm614_" + rom + "_temperature") +
         ",\"availability_topic\":" + jsonString(availabilityTopic(scheme)) +
         ",\"device\":{\"identifiers\":[" + jsonString("qtm614_" + rom) +
         "],\"name\":" + jsonString(chip + " " + rom) + ",\"model\":" + jsonString(chip) + "}}";
}

}  // namespace qtm614::mqtt
