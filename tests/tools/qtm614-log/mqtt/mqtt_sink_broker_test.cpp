// The MQTT publisher against a real Mosquitto broker, with mosquitto_sub as the independent
// subscriber. These tests wait in real time for other processes, each wait with a deadline.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "tests/tools/qtm614-log/mqtt/broker_fixture.h"

namespace qtm614::mqtt {
namespace {

const LoggedReading kRound1[] = {
    {"2026-12-25T06:50:01.123Z", "A10000A4C1D70228", 0x28, 22.9375, "ok"},
    {"2026-12-25T06:50:01.124Z", "0F0000A4C19E3128", 0x28, std::nullopt, "crc"},
    {"2026-12-25T06:50:01.125Z", "EC000803B54E1710", 0x10, 25.5, "ok"},
};
const LoggedReading kRound2[] = {
    {"2026-12-25T06:50:11.123Z", "A10000A4C1D70228", 0x28, 23.0, "ok"},
    {"2026-12-25T06:50:11.124Z", "0F0000A4C19E3128", 0x28, std::nullopt, "power-on"},
    {"2026-12-25T06:50:11.125Z", "EC000803B54E1710", 0x10, 25.5, "ok"},
};

TEST_F(MqttWithBroker, PublishesDiscoveryStatesAndAvailability) {
  startBroker();
  ChildProcess& live = subscribe("live");
  ReadingSink& sink = makeSink(options());
  ASSERT_TRUE(waitForLog("MQTT: connected to 127.0.0.1:" + std::to_string(port_))) << logText();
  for (const auto* round : {kRound1, kRound2}) {
    for (int i = 0; i < 3; ++i) sink.publish(round[i]);
    sink.roundEnded();
  }
  ASSERT_TRUE(
      waitForMessages(live, [](const auto& got) { return countSuffix(got, "/state") >= 6; }))
      << "states seen: " << countSuffix(messages(live), "/state");

  // One state per chip per round, at QoS 1, in the order of the rounds.
  std::map<std::string, std::vector<std::string>> states;
  for (const ReceivedMessage& m : messages(live)) {
    if (m.topic.ends_with("/state")) {
      EXPECT_EQ(m.qos, 1) << m.topic;
      states[m.topic].push_back(m.payload);
    }
  }
  ASSERT_EQ(states.size(), 3u);
  for (const auto* round : {kRound1, kRound2}) {
    for (int i = 0; i < 3; ++i) {
      const LoggedReading& reading = round[i];
      std::vector<std::string>& payloads = states["qtm614/testhost/" + reading.rom + "/state"];
      ASSERT_FALSE(payloads.empty()) << reading.rom;
      const QJsonObject state = json(payloads.front());
      payloads.erase(payloads.begin());
      EXPECT_EQ(state["status"].toString().toStdString(), reading.status);
      EXPECT_EQ(state["time"].toString().toStdString(), reading.timestamp);
      if (reading.celsius) {
        EXPECT_EQ(state["temperature"].toDouble(), *reading.celsius);
      } else {
        EXPECT_TRUE(state["temperature"].isNull()) << payloads.front();
      }
    }
  }

  // Retained: "online" and one well-formed config per chip.
  std::vector<ReceivedMessage> kept = retained(4);
  ASSERT_EQ(kept.size(), 4u);
  for (const ReceivedMessage& m : kept) {
    EXPECT_TRUE(m.retained) << m.topic;
    if (m.topic == "qtm614/testhost/status") {
      EXPECT_EQ(m.payload, "online");
      continue;
    }
    ASSERT_TRUE(m.topic.starts_with("homeassistant/sensor/qtm614_")) << m.topic;
    const std::string rom = m.topic.substr(28, 16);
    EXPECT_EQ(m.topic, "homeassistant/sensor/qtm614_" + rom + "/temperature/config");
    const QJsonObject config = json(m.payload);
    EXPECT_EQ(config["state_topic"].toString().toStdString(), "qtm614/testhost/" + rom + "/state");
    EXPECT_EQ(config["availability_topic"].toString(), "qtm614/testhost/status");
    EXPECT_EQ(config["device"].toObject()["model"].toString(),
              rom.ends_with("10") ? "DS18S20" : "DS18B20");
  }

  // A clean end says "offline", and the broker keeps it.
  sink.close();
  EXPECT_TRUE(waitForMessages(live, [](const auto& got) {
    return !got.empty() && got.back().topic == "qtm614/testhost/status" &&
           got.back().payload == "offline";
  }));
  kept = retained(4);
  EXPECT_EQ(countTopic(kept, "qtm614/testhost/status"), 1u);
  for (const ReceivedMessage& m : kept) {
    if (m.topic == "qtm614/testhost/status") {
      EXPECT_EQ(m.payload, "offline");
    }
  }
}

TEST_F(MqttWithBroker, SendsTheConfigsAgainWhenHomeAssistantRestartsUnderItsOwnPrefixes) {
  startBroker();
  ChildProcess& live = subscribe("live");
  MqttOptions wanted = options("pi");
  ASSERT_FALSE(applyMqttOption(wanted, "--topic-prefix", "home/temps"));
  ASSERT_FALSE(applyMqttOption(wanted, "--discovery-prefix", "ha"));
  ReadingSink& sink = makeSink(wanted);
  ASSERT_TRUE(waitForLog("MQTT: connected")) << logText();
  for (const LoggedReading& reading : kRound1) sink.publish(reading);
  ASSERT_TRUE(waitForMessages(live, [](const auto& got) {
    return countSuffix(got, "/temperature/config") == 3 && countSuffix(got, "/state") == 3;
  }));
  for (const ReceivedMessage& m : messages(live)) {
    EXPECT_TRUE(m.topic.starts_with("ha/sensor/qtm614_") || m.topic.starts_with("home/temps/pi/"))
        << m.topic;
  }

  // Home Assistant says so when it comes up; anything else on that topic is not a restart.
  for (const char* said : {"offline", "online"}) {
    ChildProcess announcement({programs_->pub, "-h", "127.0.0.1", "-p", std::to_string(port_), "-q",
                               "1", "-t", "ha/status", "-m", said},
                              folder_.file("pub.err"));
    ASSERT_EQ(announcement.waitForExit(kDeadline), 0);
  }
  ASSERT_TRUE(waitForMessages(
      live, [](const auto& got) { return countSuffix(got, "/temperature/config") == 6; }));
  EXPECT_EQ(countTopic(messages(live), "home/temps/pi/status"), 2u);
  // The offline before the online started no announcement: the last "online" of the status
  // came after Home Assistant's "online".
  const std::vector<ReceivedMessage> got = messages(live);
  std::size_t hassOnline = 0;
  std::size_t lastStatus = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i].topic == "ha/status" && got[i].payload == "online") hassOnline = i;
    if (got[i].topic == "home/temps/pi/status") lastStatus = i;
  }
  EXPECT_GT(lastStatus, hassOnline);
}

TEST_F(MqttWithBroker, AnnouncesItselfAgainAtEveryConnect) {
  startBroker();
  ReadingSink& sink = makeSink(options());
  ASSERT_TRUE(waitForLog("MQTT: connected")) << logText();
  sink.publish(kRound1[0]);
  ASSERT_EQ(retained(2).size(), 2u);
  // A broker that lost everything (no persistence) hears the configs again after the reconnect.
  broker_->stop();
  ASSERT_TRUE(waitForLog("MQTT: lost the connection")) << logText();
  startBroker();
  ASSERT_TRUE(waitForLog("MQTT: connected", 2)) << logText();
  const std::vector<ReceivedMessage> kept = retained(2);
  EXPECT_EQ(countTopic(kept, "qtm614/testhost/status"), 1u);
  EXPECT_EQ(countTopic(kept, "homeassistant/sensor/qtm614_A10000A4C1D70228/temperature/config"),
            1u);
}

TEST_F(MqttWithBroker, KeepsTheNewestReadingsWhileTheBrokerIsAway) {
  const std::string persistence = "allow_anonymous true\npersistence true\npersistence_location " +
                                  folder_.pathWithSlash() + "\n";
  startBroker(persistence);
  registerDurableSubscriber("durable");
  MqttOptions wanted = options();
  ASSERT_FALSE(applyMqttOption(wanted, "--queue", "5"));
  ReadingSink& sink = makeSink(wanted);
  ASSERT_TRUE(waitForLog("MQTT: connected")) << logText();
  LoggedReading reading = kRound1[0];
  const auto publish = [&](int value) {
    reading.celsius = value;
    sink.publish(reading);
    sink.roundEnded();
  };
  publish(0);
  // Acknowledged: "online", the config, the state.
  ASSERT_TRUE(broker_->waitForLog("Sending PUBACK to qtm614-log-testhost", 3, kDeadline));
  broker_->stop();
  ASSERT_TRUE(waitForLog("MQTT: lost the connection")) << logText();

  for (int value = 1; value <= 8; ++value) publish(value);
  EXPECT_EQ(
      logCount("the queue is full (5 readings) while the broker is away: dropping the oldest"), 1u)
      << logText();

  startBroker(persistence);
  ASSERT_TRUE(waitForLog("MQTT: connected", 2)) << logText();
  EXPECT_EQ(
      logCount("MQTT: dropped the 3 oldest readings while the broker was away (queue limit 5)"), 1u)
      << logText();
  ChildProcess& durable = resumeDurableSubscriber("durable");
  const std::string topic = "qtm614/testhost/" + reading.rom + "/state";
  ASSERT_TRUE(
      waitForMessages(durable, [&](const auto& got) { return countTopic(got, topic) >= 6; }))
      << countTopic(messages(durable), topic) << " states";
  std::vector<double> delivered;
  for (const ReceivedMessage& m : messages(durable))
    if (m.topic == topic) delivered.push_back(json(m.payload)["temperature"].toDouble());
  EXPECT_EQ(delivered, (std::vector<double>{0, 4, 5, 6, 7, 8}));
}

TEST_F(MqttWithBroker, ConnectsWhenTheBrokerComesAfterTheStart) {
  const std::string persistence = "allow_anonymous true\npersistence true\npersistence_location " +
                                  folder_.pathWithSlash() + "\n";
  startBroker(persistence);
  registerDurableSubscriber("durable");
  broker_->stop();

  ReadingSink& sink = makeSink(options());
  for (const LoggedReading& reading : kRound1) sink.publish(reading);
  sink.roundEnded();
  ASSERT_TRUE(waitForLog("MQTT: no connection to the broker at 127.0.0.1:" + std::to_string(port_) +
                         " yet"))
      << logText();

  startBroker(persistence);
  ASSERT_TRUE(waitForLog("MQTT: connected")) << logText();
  ChildProcess& durable = resumeDurableSubscriber("durable");
  ASSERT_TRUE(waitForMessages(durable, [](const auto& got) {
    return countSuffix(got, "/state") == 3 && countTopic(got, "qtm614/testhost/status") >= 1;
  })) << logText();
  for (const ReceivedMessage& m : messages(durable)) {
    if (m.topic == "qtm614/testhost/status") {
      EXPECT_EQ(m.payload, "online");
    }
  }
}

TEST_F(MqttWithBroker, WrongPasswordIsReportedAndRetriedWithGrowingWaits) {
  const MqttOptions wanted = startBrokerForLogger();
  ASSERT_FALSE(HasFailure());
  setenv("QTM614_MQTT_PASSWORD", "wrong one", 1);
  makeSink(wanted);

  // Attempts come at growing intervals (up to a cap), never in a tight loop.
  std::vector<std::chrono::steady_clock::time_point> refusals;
  for (std::size_t n = 1; n <= 3; ++n) {
    ASSERT_TRUE(broker_->waitForLog("disconnected, not authorised", n, 20s)) << n << " refusals";
    refusals.push_back(std::chrono::steady_clock::now());
  }
  const auto first = refusals[1] - refusals[0];
  const auto second = refusals[2] - refusals[1];
  EXPECT_GE(first, 500ms);
  EXPECT_GE(second, first * 3 / 2);
  EXPECT_EQ(broker_->countInLog("New client connected"), 0u);
  // Said once, in words, without the password.
  EXPECT_EQ(logCount("MQTT: the broker at 127.0.0.1:" + std::to_string(port_) +
                     " refused the connection: Connection Refused: not authorised."),
            1u)
      << logText();
  EXPECT_EQ(logText().find("wrong one"), std::string::npos);
}

TEST_F(MqttWithBroker, RightPasswordFromASystemdCredential) {
  MqttOptions wanted = startBrokerForLogger();
  ASSERT_FALSE(HasFailure());
  std::ofstream(folder_.file("mqtt-password")) << "right one\n";
  setenv("CREDENTIALS_DIRECTORY", folder_.path().c_str(), 1);
  ASSERT_FALSE(applyMqttOption(wanted, "--password-file", "mqtt-password"));
  makeSink(wanted);
  ASSERT_TRUE(waitForLog("MQTT: connected")) << logText();
  EXPECT_TRUE(broker_->waitForLog("u'logger'", 1, kDeadline));
}

TEST_F(MqttWithBroker, TlsWithTheGivenCaAndNotWithoutIt) {
  const std::string ext = folder_.file("san.ext");
  std::ofstream(ext) << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
  const std::string f = folder_.pathWithSlash();
  const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
  const std::string commands =
      "(cd " + f + " && openssl req -x509" + ec + "-keyout ca.key -out ca.pem -days 2 " +
      "-subj /CN=qtm614-test-ca && openssl req" + ec +
      "-keyout server.key -out server.csr -subj /CN=localhost && openssl x509 -req -in "
      "server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 -extfile "
      "san.ext)";
  if (std::system((commands + " >openssl.log 2>&1").c_str()) != 0) {
    if (ciRun()) FAIL() << "openssl cannot make a test CA";
    GTEST_SKIP() << "SKIPPING: openssl cannot make a test CA here";
  }
  const int tlsPort = testing::freePort();
  startBroker("allow_anonymous true\nlistener " + std::to_string(tlsPort) + " 127.0.0.1\ncafile " +
              f + "ca.pem\ncertfile " + f + "server.pem\nkeyfile " + f + "server.key\n");
  ChildProcess& live = subscribe("live");
  std::string error;
  MqttOptions trusting = options("trusting");
  trusting.url = parseMqttUrl("mqtts://127.0.0.1:" + std::to_string(tlsPort), error);
  ASSERT_FALSE(applyMqttOption(trusting, "--cafile", f + "ca.pem"));
  MqttOptions systemStore = trusting;
  systemStore.caFile.clear();
  systemStore.hostName = "untrusting";
  makeSink(trusting).publish(kRound1[0]);
  makeSink(systemStore).publish(kRound1[0]);
  ASSERT_TRUE(waitForMessages(live, [](const auto& got) {
    return countTopic(got, "qtm614/trusting/A10000A4C1D70228/state") == 1;
  })) << logText();
  // The system's store does not know the test's CA: the handshake fails and says why.
  ASSERT_TRUE(waitForLog("certificate verify failed")) << logText();
  EXPECT_EQ(countTopic(messages(live), "qtm614/untrusting/status"), 0u);
  EXPECT_EQ(logCount("MQTT: connected to 127.0.0.1:" + std::to_string(tlsPort)), 1u) << logText();
}

TEST_F(MqttWithBroker, NeverWaitsOnABrokerThatDoesNotAnswer) {
  // A listener that completes TCP connections (the kernel does) and never says a word: the
  // connection stays unacknowledged, and readings only ever wait in the bounded queue.
  const int silent = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port_));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(silent, 4), 0);
  ReadingSink& sink = makeSink(options());
  LoggedReading reading = kRound1[0];
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20000; ++i) {
    reading.celsius = i;
    sink.publish(reading);
  }
  sink.roundEnded();
  const auto publishing = std::chrono::steady_clock::now() - start;
  EXPECT_LT(publishing, 2s);
  EXPECT_EQ(logCount("the queue is full (10000 readings)"), 1u) << logText();
  sink.close();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
  EXPECT_EQ(logCount("MQTT: dropped the 10000 oldest readings"), 1u) << logText();
  EXPECT_EQ(logCount("MQTT: 10000 readings were not delivered to the broker"), 1u) << logText();
  std::printf("20000 readings handed to a silent broker's publisher in %.1f ms\n",
              std::chrono::duration<double, std::milli>(publishing).count());
  close(silent);
}

TEST_F(MqttWithBroker, HandsTheLibraryNoMoreThanAWindowWhileTheBrokerStalls) {
  // The broker's own queue for the subscriber unbounded, so that it drops nothing of ours.
  startBroker("allow_anonymous true\nmax_queued_messages 0\n");
  ChildProcess& live = subscribe("live", {"-t", "qtm614/+/+/state"});
  ReadingSink& sink = makeSink(options());
  LoggedReading reading = kRound1[0];
  sink.publish(reading);
  // "online", the config and the first state acknowledged: nothing of ours in flight.
  ASSERT_TRUE(broker_->waitForLog("Sending PUBACK to qtm614-log-testhost", 3, kDeadline));
  // A broker that still holds the connection but answers nothing: the library would queue
  // without a bound; ours keeps the newest 10000.
  broker_->freeze();
  for (int i = 1; i <= 20000; ++i) {
    reading.celsius = i;
    sink.publish(reading);
  }
  sink.roundEnded();
  EXPECT_EQ(logCount("the queue is full (10000 readings)"), 1u) << logText();
  broker_->thaw();
  // (Raw lines: parsing all of them at every read would cost more than the broker's work.)
  ASSERT_TRUE(live.waitFor(
      [](const std::vector<std::string>& lines) {
        return !lines.empty() && lines.back().find("\"temperature\":20000,") != std::string::npos;
      },
      kDeadline))
      << live.lines().size() << " states";
  // The first state, at most the window (100) of the rest, then the newest 10000.
  const std::size_t delivered = live.lines().size();
  EXPECT_GE(delivered, 1u + 10000u);
  EXPECT_LE(delivered, 1u + 100u + 10000u);
  sink.close();
  EXPECT_EQ(
      logCount("MQTT: dropped the " + std::to_string(20000 - (delivered - 1)) + " oldest readings"),
      1u)
      << logText();
}

TEST(MqttSinkOptions, RefusesWhatCannotWork) {
  testing::TempFolder folder;
  std::ofstream(folder.file("password")) << "x\n";
  struct Case {
    const char* url;
    std::string passwordFile;
    std::string caFile;
    std::string error;
  };
  const Case cases[] = {
      {nullptr, "", "", "MQTT options need the broker: --mqtt mqtt://[user@]host[:port]"},
      {"mqtt://127.0.0.1", folder.file("password"), "",
       "a broker password needs a user name in the URL: mqtt://user@host[:port]"},
      {"mqtt://u@127.0.0.1", folder.file("none"), "",
       "--password-file: cannot read " + folder.file("none") + ": No such file or directory"},
      {"mqtt://127.0.0.1", "", folder.file("password"),
       "--cafile is for TLS: give the broker as mqtts://host[:port]"},
      {"mqtts://127.0.0.1", "", folder.file("none"),
       "--cafile: cannot read " + folder.file("none")},
  };
  for (const Case& c : cases) {
    MqttOptions options;
    std::string error;
    if (c.url) options.url = parseMqttUrl(c.url, error);
    options.passwordFile = c.passwordFile;
    options.caFile = c.caFile;
    EXPECT_FALSE(makeMqttSink(
        options, [](const std::string&) {}, error))
        << c.error;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace qtm614::mqtt
