// What the publisher sends: JSON text, the state of each status, the discovery config (read back
// with Qt's JSON parser, which is not ours), and the bounded queue.

#include "tools/qtm614-log/mqtt/mqtt_messages.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cmath>
#include <limits>

#include "tools/qtm614-log/mqtt/json_text.h"
#include "tools/qtm614-log/mqtt/reading_queue.h"

namespace qtm614::mqtt {
namespace {

QJsonObject parsedObject(const std::string& text) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
  EXPECT_TRUE(document.isObject()) << text;
  return document.object();
}

TEST(JsonText, EscapesStringsAndWritesExactNumbers) {
  const std::pair<std::string, std::string> strings[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\n\r\t", "\"\\n\\r\\t\""},
      {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\xC2\xB0"
       "C",
       "\"\xC2\xB0"
       "C\""},
  };
  for (const auto& [text, json] : strings) {
    EXPECT_EQ(jsonString(text), json);
    // An independent parser reads the same text back.
    const QJsonObject object = parsedObject("{\"v\":" + json + "}");
    EXPECT_EQ(object["v"].toString().toStdString(), text);
  }
  const std::pair<std::optional<double>, std::string> numbers[] = {
      {21.5, "21.5"},
      {-10.125, "-10.125"},
      {0.0625, "0.0625"},
      {85.0, "85"},
      {22.9375, "22.9375"},
      {std::nullopt, "null"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& [value, json] : numbers) EXPECT_EQ(jsonNumber(value), json);
}

TEST(MqttState, CarriesATemperatureOnlyWhenTheReadingIsOk) {
  struct Case {
    const char* status;
    std::optional<double> celsius;
    const char* payload;
  };
  const Case cases[] = {
      {"ok", 21.5, R"({"temperature":21.5,"status":"ok","time":"2026-12-25T06:50:01.123Z"})"},
      {"ok", -0.5, R"({"temperature":-0.5,"status":"ok","time":"2026-12-25T06:50:01.123Z"})"},
      // A value that slipped into a failed reading is never sent.
      {"crc", 85.0, R"({"temperature":null,"status":"crc","time":"2026-12-25T06:50:01.123Z"})"},
      {"power-on", std::nullopt,
       R"({"temperature":null,"status":"power-on","time":"2026-12-25T06:50:01.123Z"})"},
      {"absent", std::nullopt,
       R"({"temperature":null,"status":"absent","time":"2026-12-25T06:50:01.123Z"})"},
      {"short", std::nullopt,
       R"({"temperature":null,"status":"short","time":"2026-12-25T06:50:01.123Z"})"},
      {"adapter", std::nullopt,
       R"({"temperature":null,"status":"adapter","time":"2026-12-25T06:50:01.123Z"})"},
  };
  for (const Case& c : cases) {
    const LoggedReading reading{"2026-12-25T06:50:01.123Z", "A10000A4C1D70228", 0x28, c.celsius,
                                c.status};
    EXPECT_EQ(statePayload(reading), c.payload);
    parsedObject(statePayload(reading));
  }
}

TEST(MqttTopics, FollowThePrefixesAndTheHost) {
  const TopicScheme scheme{"home/qtm", "ha", "pi"};
  EXPECT_EQ(stateTopic(scheme, "A10000A4C1D70228"), "home/qtm/pi/A10000A4C1D70228/state");
  EXPECT_EQ(availabilityTopic(scheme), "home/qtm/pi/status");
  EXPECT_EQ(discoveryStatusTopic(scheme), "ha/status");
  EXPECT_EQ(discoveryTopic(scheme, "EC000803B54E1710"),
            "ha/sensor/qtm614_EC000803B54E1710/temperature/config");
}

TEST(MqttDiscovery, HoldsExactlyTheFieldsHomeAssistantNeeds) {
  const TopicScheme scheme{"qtm614", "homeassistant", "kitchen"};
  struct Case {
    const char* rom;
    std::uint8_t family;
    const char* model;
  };
  const Case cases[] = {{"A10000A4C1D70228", 0x28, "DS18B20"},
                        {"EC000803B54E1710", 0x10, "DS18S20"},
                        {"0000000000000A3B", 0x3B, "DS1825"},
                        {"0000000000000A99", 0x99, "family 99h"}};
  for (const Case& c : cases) {
    const QJsonObject config = parsedObject(discoveryPayload(scheme, c.rom, c.family));
    const std::string rom = c.rom;
    EXPECT_EQ(config.keys(),
              QStringList({"availability_topic", "device", "device_class", "state_class",
                           "state_topic", "unique_id", "unit_of_measurement", "value_template"}));
    EXPECT_EQ(config["state_topic"].toString().toStdString(), "qtm614/kitchen/" + rom + "/state");
    EXPECT_EQ(config["value_template"].toString(), "{{ value_json.temperature }}");
    EXPECT_EQ(config["device_class"].toString(), "temperature");
    EXPECT_EQ(config["state_class"].toString(), "measurement");
    EXPECT_EQ(config["unit_of_measurement"].toString(), QString::fromUtf8("\xC2\xB0"
                                                                          "C"));
    EXPECT_EQ(config["unique_id"].toString().toStdString(), "qtm614_" + rom + "_temperature");
    EXPECT_EQ(config["availability_topic"].toString(), "qtm614/kitchen/status");
    const QJsonObject device = config["device"].toObject();
    EXPECT_EQ(device.keys(), QStringList({"identifiers", "model", "name"}));
    EXPECT_EQ(device["identifiers"].toArray(),
              QJsonArray({QString::fromStdString("qtm614_" + rom)}));
    EXPECT_EQ(device["name"].toString().toStdString(), std::string(c.model) + " " + rom);
    EXPECT_EQ(device["model"].toString().toStdString(), c.model);
  }
}

TEST(ReadingQueue, KeepsTheNewestAndCountsTheDropped) {
  ReadingQueue queue(3);
  for (int i = 1; i <= 5; ++i) {
    const bool dropped = queue.push({"t", std::to_string(i)});
    EXPECT_EQ(dropped, i > 3) << i;
  }
  EXPECT_EQ(queue.size(), 3u);
  EXPECT_EQ(queue.dropped(), 2u);
  EXPECT_EQ(queue.pop().payload, "3");
  // A message the library refused goes back first, as the oldest.
  queue.pushFront({"t", "3"});
  std::string order;
  while (!queue.empty()) order += queue.pop().payload;
  EXPECT_EQ(order, "345");
}

}  // namespace
}  // namespace qtm614::mqtt
