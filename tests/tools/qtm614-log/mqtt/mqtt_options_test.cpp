// The MQTT options: broker URLs that must parse and ones that must not, the password's sources,
// and the other options' values.

#include "tools/qtm614-log/mqtt/mqtt_options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "tests/support/temp_folder.h"

namespace qtm614::mqtt {
namespace {

TEST(MqttUrl, ParsesTheBrokerAddresses) {
  struct Case {
    const char* text;
    bool tls;
    const char* user;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"mqtt://broker", false, "", "broker", 1883},
      {"mqtts://broker.example.org", true, "", "broker.example.org", 8883},
      {"mqtt://logger@10.0.0.5:1884", false, "logger", "10.0.0.5", 1884},
      {"MQTTS://ha_user@nas.local:65535/", true, "ha_user", "nas.local", 65535},
      {"mqtt://[::1]:1", false, "", "::1", 1},
      {"mqtt://me@[fe80::1]", false, "me", "fe80::1", 1883},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<MqttUrl> url = parseMqttUrl(c.text, error);
    ASSERT_TRUE(url) << c.text << ": " << error;
    EXPECT_EQ(url->tls, c.tls) << c.text;
    EXPECT_EQ(url->user, c.user) << c.text;
    EXPECT_EQ(url->host, c.host) << c.text;
    EXPECT_EQ(url->port, c.port) << c.text;
  }
}

TEST(MqttUrl, RefusesWhatIsNoBrokerAddressAndNeverEchoesAPassword) {
  struct Case {
    const char* text;
    const char* errorHolds;
  };
  const Case cases[] = {
      {"broker:1883", "must be mqtt://"},
      {"http://broker", "must be mqtt://"},
      {"mqtt://", "no host name"},
      {"mqtt://:1883", "no host name"},
      {"mqtt://user@", "no host name"},
      {"mqtt://@broker", "user name"},
      {"mqtt://broker:0", "'0' is not a number from 1 to 65535"},
      {"mqtt://broker:65536", "'65536' is not a number"},
      {"mqtt://broker:", "is not a number"},
      {"mqtt://broker:18x3", "'18x3' is not a number"},
      {"mqtt://broker/topic", "holds a character"},
      {"mqtt://bro ker", "holds a character"},
      {"mqtt://[::1", "closing ']'"},
      {"mqtt://[::1]x", "only ':port'"},
      {"mqtt://[nope]", "not an IPv6 address"},
      {"mqtt://user:hunter2@broker", "--password-file"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parseMqttUrl(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.errorHolds), std::string::npos) << c.text << ": " << error;
    EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
  }
}

TEST(MqttOptions, SetsEachOptionAndRefusesBadValues) {
  MqttOptions options;
  EXPECT_FALSE(options.anyGiven);
  struct Case {
    const char* name;
    const char* value;
    const char* errorHolds;  // nullptr: accepted
  };
  const Case cases[] = {
      {"--queue", "1", nullptr},
      {"--queue", "10000000", nullptr},
      {"--queue", "0", "from 1 to 10000000"},
      {"--queue", "10000001", "from 1 to 10000000"},
      {"--queue", "-5", "from 1 to"},
      {"--queue", "", "from 1 to"},
      {"--topic-prefix", "home/qtm614", nullptr},
      {"--topic-prefix", "", "empty"},
      {"--topic-prefix", "a/+/b", "wildcards"},
      {"--discovery-prefix", "ha#", "wildcards"},
      {"--discovery-prefix", "/ha", "empty level"},
      {"--discovery-prefix", "ha//x", "empty level"},
      {"--password-file", "", "empty"},
      {"--cafile", "", "empty"},
      {"--mqtt", "tcp://x", "must be mqtt://"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> error = applyMqttOption(options, c.name, c.value);
    if (c.errorHolds == nullptr) {
      EXPECT_FALSE(error) << c.name << " " << c.value << ": " << *error;
    } else {
      ASSERT_TRUE(error) << c.name << " " << c.value;
      EXPECT_NE(error->find(c.errorHolds), std::string::npos) << *error;
    }
  }
  EXPECT_EQ(options.queueLimit, 10000000u);
  EXPECT_EQ(options.topicPrefix, "home/qtm614");
  EXPECT_EQ(options.discoveryPrefix, "homeassistant");
  EXPECT_TRUE(options.anyGiven);
  for (const char* name : {"--mqtt", "--password-file", "--cafile", "--topic-prefix",
                           "--discovery-prefix", "--queue"}) {
    EXPECT_TRUE(isMqttOption(name)) << name;
    EXPECT_NE(mqttUsage().find("  " + std::string(name) + " "), std::string::npos) << name;
  }
  EXPECT_FALSE(isMqttOption("--csv"));
  EXPECT_FALSE(isMqttOption("--password"));
}

class MqttPassword : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("QTM614_MQTT_PASSWORD");
    unsetenv("CREDENTIALS_DIRECTORY");
  }
  void TearDown() override { SetUp(); }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(folder_.file(name), std::ios::binary) << text;
  }
  testing::TempFolder folder_;
};

TEST_F(MqttPassword, ComesFromTheFileOrTheEnvironmentOrNowhere) {
  MqttOptions options;
  std::optional<std::string> password;
  std::string error;
  ASSERT_TRUE(readMqttPassword(options, password, error));
  EXPECT_FALSE(password);

  setenv("QTM614_MQTT_PASSWORD", "from environment", 1);
  ASSERT_TRUE(readMqttPassword(options, password, error));
  EXPECT_EQ(password, "from environment");

  // The file wins over the environment; one line end is not part of the password.
  const std::pair<const char*, const char*> files[] = {{"s3cret\n", "s3cret"},
                                                       {"s3cret\r\n", "s3cret"},
                                                       {"s3cret", "s3cret"},
                                                       {"two words \n\n", "two words \n"},
                                                       {"\n", ""}};
  for (const auto& [content, expected] : files) {
    write("password", content);
    options.passwordFile = folder_.file("password");
    ASSERT_TRUE(readMqttPassword(options, password, error)) << error;
    EXPECT_EQ(password, expected);
  }
}

TEST_F(MqttPassword, RelativeFileIsACredentialWhenSystemdGivesAFolder) {
  write("mqtt-password", "credential\n");
  MqttOptions options;
  options.passwordFile = "mqtt-password";
  setenv("CREDENTIALS_DIRECTORY", folder_.path().c_str(), 1);
  std::optional<std::string> password;
  std::string error;
  ASSERT_TRUE(readMqttPassword(options, password, error)) << error;
  EXPECT_EQ(password, "credential");

  options.passwordFile = "missing-password";
  EXPECT_FALSE(readMqttPassword(options, password, error));
  EXPECT_EQ(error, "--password-file: cannot read " + folder_.path() +
                       "/missing-password: No such file or directory");
  EXPECT_FALSE(password);
}

TEST(MqttTopicName, ReplacesWhatTopicsReserve) {
  EXPECT_EQ(topicSafeName("kitchen-pi.local"), "kitchen-pi.local");
  EXPECT_EQ(topicSafeName("a/b+c#d e\tf"), "a_b_c_d_e_f");
  EXPECT_EQ(topicSafeName(""), "_");
}

}  // namespace
}  // namespace qtm614::mqtt
