// The qtm614-log program itself publishing to a real broker: simulated network 2 (three chips of
// two families) in real time, one round a second, stopped by SIGTERM.

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "tests/tools/qtm614-log/mqtt/broker_fixture.h"

namespace qtm614::mqtt {
namespace {

using LoggerWithBroker = MqttWithBroker;

std::string fileText(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string machineName() {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return topicSafeName(name);
}

TEST_F(LoggerWithBroker, PublishesEachRoundOfEveryChipAndSaysOfflineAtTheEnd) {
  startBroker();
  ChildProcess& live = subscribe("live");
  const std::string host = machineName();
  // With no password file of the broker's, any password passes; it must show nowhere.
  setenv("QTM614_MQTT_PASSWORD", "pa55-in-env", 1);
  ChildProcess logger({QTM614_LOG_PROGRAM, "0", "2", "--every", "1", "--csv", "-", "--mqtt",
                       "mqtt://meter@127.0.0.1:" + std::to_string(port_)},
                      folder_.file("logger.err"));
  unsetenv("QTM614_MQTT_PASSWORD");
  // Two rounds reach the broker; then a stop between rounds.
  ASSERT_TRUE(waitForMessages(live, [](const auto& got) {
    return countSuffix(got, "/state") >= 6;
  })) << fileText(folder_.file("logger.err"));
  logger.stop();
  ASSERT_EQ(logger.waitForExit(kDeadline), 0) << fileText(folder_.file("logger.err"));
  const std::string status = "qtm614/" + host + "/status";
  ASSERT_TRUE(waitForMessages(live, [&](const auto& got) {
    return !got.empty() && got.back().topic == status && got.back().payload == "offline";
  }));

  // Every CSV line the logger wrote has its state, in the same order, with the same value.
  std::map<std::string, std::vector<double>> csvByChip;
  for (const std::string& line : logger.lines()) {
    if (line.starts_with("timestamp")) continue;
    std::istringstream fields(line);
    std::string timestamp, rom, family, celsius;
    std::getline(fields, timestamp, ',');
    std::getline(fields, rom, ',');
    std::getline(fields, family, ',');
    std::getline(fields, celsius, ',');
    csvByChip[rom].push_back(std::stod(celsius));
  }
  std::map<std::string, std::vector<double>> statesByChip;
  for (const ReceivedMessage& m : messages(live)) {
    if (!m.topic.ends_with("/state")) continue;
    const QJsonObject state = json(m.payload);
    EXPECT_EQ(state["status"].toString(), "ok") << m.payload;
    statesByChip[m.topic.substr(m.topic.size() - 22, 16)].push_back(
        state["temperature"].toDouble());
  }
  EXPECT_EQ(csvByChip.size(), 3u);
  EXPECT_EQ(statesByChip, csvByChip);
  EXPECT_EQ(countSuffix(messages(live), "/temperature/config"), 3u);
  EXPECT_EQ(countTopic(messages(live), status), 2u);  // online, then offline

  const std::string err = fileText(folder_.file("logger.err"));
  EXPECT_NE(err.find("qtm614-log: MQTT: connected to 127.0.0.1:" + std::to_string(port_)),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("pa55-in-env"), std::string::npos) << err;
  EXPECT_TRUE(broker_->waitForLog("u'meter'", 1, kDeadline));
}

TEST_F(LoggerWithBroker, KilledItIsOfflineThroughItsWill) {
  startBroker();
  const std::string status = "qtm614/" + machineName() + "/status";
  ChildProcess& live = subscribe("live", {"-t", status});
  ChildProcess logger({QTM614_LOG_PROGRAM, "0", "1", "--every", "1", "--mqtt",
                       "mqtt://127.0.0.1:" + std::to_string(port_)},
                      folder_.file("logger.err"));
  ASSERT_TRUE(waitForMessages(live, [](const auto& got) { return got.size() == 1; }));
  EXPECT_EQ(messages(live)[0].payload, "online");
  logger.signal(SIGKILL);
  // The broker says it for the logger, and keeps it.
  ASSERT_TRUE(waitForMessages(live, [](const auto& got) { return got.size() == 2; }));
  EXPECT_EQ(messages(live)[1].payload, "offline");
  const std::vector<ReceivedMessage> kept = retained(1, status);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].topic, status);
  EXPECT_EQ(kept[0].payload, "offline");
  EXPECT_TRUE(kept[0].retained);
}

TEST_F(LoggerWithBroker, RefusesABrokerUrlItCannotParse) {
  ChildProcess logger({QTM614_LOG_PROGRAM, "0", "2", "--mqtt", "mqtt://meter:secret@host"},
                      folder_.file("logger.err"));
  EXPECT_EQ(logger.waitForExit(kDeadline), 2);
  const std::string err = fileText(folder_.file("logger.err"));
  EXPECT_TRUE(err.starts_with("qtm614-log: --mqtt: a password does not belong in the URL")) << err;
  EXPECT_EQ(err.find("secret"), std::string::npos) << err;
}

}  // namespace
}  // namespace qtm614::mqtt
