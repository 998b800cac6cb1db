#pragma once
// What the tests against a real Mosquitto broker share: the broker on a free port in a folder of
// the test's own, subscribers, the publisher's log, and the skip (or, under CI=true, the failure)
// where Mosquitto is not installed.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tests/support/temp_folder.h"
#include "tests/tools/qtm614-log/mqtt/mosquitto_processes.h"
#include "tools/qtm614-log/mqtt/mqtt_sink.h"

namespace qtm614::mqtt {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::MosquittoBroker;
using testing::ReceivedMessage;

inline constexpr auto kDeadline = 15s;

inline bool ciRun() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

inline QJsonObject json(const std::string& text) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
  return document.object();
}

inline std::size_t countTopic(const std::vector<ReceivedMessage>& messages,
                              const std::string& topic) {
  std::size_t count = 0;
  for (const ReceivedMessage& m : messages) count += m.topic == topic;
  return count;
}

inline std::size_t countSuffix(const std::vector<ReceivedMessage>& messages,
                               const std::string& suffix) {
  std::size_t count = 0;
  for (const ReceivedMessage& m : messages)
    count += m.topic.size() >= suffix.size() &&
             m.topic.compare(m.topic.size() - suffix.size(), suffix.size(), suffix) == 0;
  return count;
}

class MqttWithBroker : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string missing;
    programs_ = testing::findMosquitto(missing);
    if (programs_) return;
    if (ciRun())
      FAIL() << missing << " is missing (Debian: mosquitto, mosquitto-clients): CI runs these";
    std::fprintf(stderr, "WARNING: SKIPPING the MQTT broker tests: %s is not installed\n",
                 missing.c_str());
    GTEST_SKIP() << "SKIPPING: " << missing
                 << " is not installed (Debian: mosquitto, mosquitto-clients)";
  }

  void TearDown() override {
    sinks_.clear();
    subscribers_.clear();
    broker_.reset();
    unsetenv("QTM614_MQTT_PASSWORD");
    unsetenv("CREDENTIALS_DIRECTORY");
  }

  void startBroker(const std::string& config = "allow_anonymous true\n") {
    if (!broker_) broker_.emplace(folder_.path(), port_, config);
    std::string failure;
    ASSERT_TRUE(broker_->start(failure)) << failure;
  }

  // A broker that lets in only the user "logger" with the password "right one", and options that
  // connect as that user (the password is for the test to give).
  MqttOptions startBrokerForLogger() {
    const std::string passwords = folder_.file("passwords");
    ChildProcess made({programs_->passwd, "-b", "-c", passwords, "logger", "right one"},
                      folder_.file("passwd.err"));
    EXPECT_EQ(made.waitForExit(kDeadline), 0) << "mosquitto_passwd";
    startBroker("allow_anonymous false\npassword_file " + passwords + "\n");
    MqttOptions wanted = options();
    std::string error;
    wanted.url = parseMqttUrl("mqtt://logger@127.0.0.1:" + std::to_string(port_), error);
    return wanted;
  }

  MqttOptions options(const std::string& host = "testhost") {
    MqttOptions options;
    std::string error;
    options.url = parseMqttUrl("mqtt://127.0.0.1:" + std::to_string(port_), error);
    options.hostName = host;
    return options;
  }

  ReadingSink& makeSink(const MqttOptions& options) {
    std::string error;
    std::unique_ptr<ReadingSink> sink = makeMqttSink(
        options,
        [this](const std::string& line) {
          std::lock_guard lock(logMutex_);
          log_.push_back(line);
        },
        error);
    EXPECT_TRUE(sink) << error;
    if (!sink) throw std::runtime_error(error);
    sinks_.push_back(std::move(sink));
    return *sinks_.back();
  }

  std::vector<std::string> log() {
    std::lock_guard lock(logMutex_);
    return log_;
  }
  std::size_t logCount(const std::string& text) {
    std::size_t count = 0;
    for (const std::string& line : log()) count += line.find(text) != std::string::npos;
    return count;
  }
  // Polls the publisher's log for a line holding `text`, `count` times.
  bool waitForLog(const std::string& text, std::size_t count = 1) {
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (logCount(text) < count) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }
  std::string logText() {
    std::string text;
    for (const std::string& line : log()) text += line + "\n";
    return text;
  }

  // mosquitto_sub on the broker, subscribed (its SUBACK sent) when this returns.
  ChildProcess& subscribe(const std::string& id, std::vector<std::string> extra = {},
                          int port = 0) {
    std::vector<std::string> args = {
        programs_->sub, "-h", "127.0.0.1", "-p", std::to_string(port ? port : port_),
        "-i",           id,   "-q",        "1",  "-F",
        "%r %q %t %p"};
    args.insert(args.end(), extra.begin(), extra.end());
    if (std::find(args.begin(), args.end(), "-t") == args.end()) {
      args.push_back("-t");
      args.push_back("#");
    }
    const std::size_t before = broker_->countInLog("Sending SUBACK to " + id);
    subscribers_.push_back(std::make_unique<ChildProcess>(args, folder_.file(id + ".err")));
    EXPECT_TRUE(broker_->waitForLog("Sending SUBACK to " + id, before + 1, kDeadline))
        << "the subscriber " << id << " did not subscribe";
    return *subscribers_.back();
  }

  static bool waitForMessages(
      ChildProcess& subscriber,
      const std::function<bool(const std::vector<ReceivedMessage>&)>& done) {
    return subscriber.waitFor(
        [&](const std::vector<std::string>& lines) { return done(testing::parseReceived(lines)); },
        kDeadline);
  }
  static std::vector<ReceivedMessage> messages(const ChildProcess& subscriber) {
    return testing::parseReceived(subscriber.lines());
  }

  // What the broker keeps: the retained messages, read by a subscriber of their own.
  std::vector<ReceivedMessage> retained(std::size_t expected, const std::string& topic = "#") {
    ChildProcess& reader =
        subscribe("retained-" + std::to_string(++readers_), {"--retained-only", "-t", topic});
    waitForMessages(reader, [&](const auto& got) { return got.size() >= expected; });
    return messages(reader);
  }

  // A subscriber session that the broker keeps (and saves) while no subscriber is connected.
  void registerDurableSubscriber(const std::string& id) {
    std::vector<std::string> args = {
        programs_->sub, "-h", "127.0.0.1", "-p", std::to_string(port_), "-i", id, "-q", "1",
        "-c",           "-t", "qtm614/#",  "-E"};
    ChildProcess registration(args, folder_.file(id + ".err"));
    ASSERT_EQ(registration.waitForExit(kDeadline), 0) << "cannot register " << id;
  }
  ChildProcess& resumeDurableSubscriber(const std::string& id) {
    return subscribe(id, {"-c", "-t", "qtm614/#"});
  }

  testing::TempFolder folder_{"qtm614-mqtt-"};
  int port_ = testing::freePort();
  std::optional<testing::MosquittoPrograms> programs_;
  std::optional<MosquittoBroker> broker_;
  std::vector<std::unique_ptr<ChildProcess>> subscribers_;
  std::vector<std::unique_ptr<ReadingSink>> sinks_;
  std::mutex logMutex_;
  std::vector<std::string> log_;
  int readers_ = 0;
};

}  // namespace qtm614::mqtt
