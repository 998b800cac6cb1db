#pragma once
// The logger's MQTT options: the broker URL, where the password comes from, TLS, the two topic
// prefixes and the bound of the queue in front of the client library.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qtm614::mqtt {

// A broker address as --mqtt gives it: mqtt://[user@]host[:port] or mqtts://[user@]host[:port].
struct MqttUrl {
  bool tls = false;
  std::string user;  // empty: connect without a user name
  std::string host;  // a name, an IPv4 address, or an IPv6 address without its brackets
  int port = 0;
};

inline constexpr std::size_t kDefaultQueueLimit = 10000;
inline constexpr std::size_t kMaxQueueLimit = 10000000;

struct MqttOptions {
  std::optional<MqttUrl> url;  // set by --mqtt; without it the logger publishes nothing
  std::string passwordFile;    // --password-file
  std::string caFile;          // --cafile (mqtts:// only); empty: the system's CA store
  std::string topicPrefix = "qtm614";
  std::string discoveryPrefix = "homeassistant";
  std::size_t queueLimit = kDefaultQueueLimit;
  std::string hostName;   // in the topics; empty: this machine's name
  bool anyGiven = false;  // any of the options above was given (they need --mqtt)
};

// The URL, or the reason it cannot be used (the text never repeats a password that was put in
// the URL by mistake).
std::optional<MqttUrl> parseMqttUrl(std::string_view text, std::string& error);

bool isMqttOption(std::string_view name);
// Sets one option; returns the error text for a bad value.
std::optional<std::string> applyMqttOption(MqttOptions& options, std::string_view name,
                                           std::string_view value);
// Lines of the usage text for these options.
std::string mqttUsage();

// The password: the file of --password-file (a relative path is taken from
// $CREDENTIALS_DIRECTORY when set, as systemd's LoadCredential= provides it), else the
// environment variable QTM614_MQTT_PASSWORD, else none. One line end at the end of the file is
// not part of the password. Returns false with the error set when the file cannot be read.
bool readMqttPassword(const MqttOptions& options, std::optional<std::string>& password,
                      std::string& error);

// The host name as it goes into topics: characters that MQTT topics reserve ('/', '+', '#') and
// blanks or control characters become '_'.
std::string topicSafeName(std::string_view name);

}  // namespace qtm614::mqtt
