/*
 * Reads and checks the MQTT options and fetches the broker password. Each option goes through
 * isMqttOption and then applyMqttOption, which stores a good value in MqttOptions or returns the
 * text of the error. The password is read separately, from a file or the environment, once the
 * options are complete. Nothing here opens a connection, so a host name is checked for its form
 * only.
 */
#include "tools/qtm614-log/mqtt/mqtt_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace qtm614::mqtt {
namespace {

constexpr std::string_view kUrlForm = "mqtt://[user@]host[:port] or mqtts://[user@]host[:port]";

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool isHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

// Five digits at most keep the sum within an int (99999 at worst) before the range is checked.
// Leading zeros are accepted: "01883" gives 1883.
std::optional<int> parsePort(std::string_view digits) {
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  int port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

// A topic prefix: one or more levels, no wildcards, no empty level.
std::optional<std::string> checkPrefix(std::string_view option, std::string_view value) {
  const std::string name(option);
  if (value.empty()) return name + ": the prefix is empty";
  if (value.find_first_of("+#") != std::string_view::npos)
    return name + ": the prefix may not hold the wildcards + or #";
  if (value.front() == '/' || value.back() == '/' || value.find("//") != std::string_view::npos)
    return name + ": the prefix may not begin or end with '/' or hold an empty level";
  for (char c : value) {
    if (static_cast<unsigned char>(c) < 0x20)
      return name + ": the prefix holds a control character";
  }
  return std::nullopt;
}

}  // namespace

std::optional<MqttUrl> parseMqttUrl(std::string_view text, std::string& error) {
  MqttUrl url;
  std::string_view rest;
  if (startsWithNoCase(text, "mqtts://")) {
    url.tls = true;
    rest = text.substr(8);
  } else if (startsWithNoCase(text, "mqtt://")) {
    rest = text.substr(7);
  } else {
    error = "--mqtt: the broker URL must be " + std::string(kUrlForm);
    return std::nullopt;
  }
  url.port = url.tls ? 8883 : 1883;
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  // The last '@' ends the user part, so an '@' inside it is found and refused below instead of
  // becoming part of the host.
  const std::size_t at = rest.rfind('@');
  if (at != std::string_view::npos) {
    const std::string_view user = rest.substr(0, at);
    // This check comes before the others on the user part, and its message quotes nothing from the
    // URL, so that a password does not reach the error text.
    if (user.find(':') != std::string_view::npos) {
      error =
          "--mqtt: a password does not belong in the URL (it would show in the process list): "
          "give it with --password-file or QTM614_MQTT_PASSWORD";
      return std::nullopt;
    }
    if (user.empty() || user.find_first_of("@/") != std::string_view::npos) {
      error = "--mqtt: the user name before '@' is empty or holds '@' or '/'";
      return std::nullopt;
    }
    url.user = std::string(user);
    rest = rest.substr(at + 1);
  }
  std::string_view host = rest;
  std::string_view port;
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) {
      error = "--mqtt: an IPv6 address in the URL lacks its closing ']'";
      return std::nullopt;
    }
    // For "[::1]:1884" close is 4, so host is "::1" and what follows is ":1884".
    host = rest.substr(1, close - 1);
    const std::string_view after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') {
        error = "--mqtt: only ':port' may follow the host name in " + std::string(kUrlForm);
        return std::nullopt;
      }
      port = after.substr(1);
      if (port.empty()) port = "x";
    }
    // Only the characters are checked, not whether they form a valid address.
    for (char c : host) {
      const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      if (!hex && c != ':' && c != '.') {
        error = "--mqtt: '[" + std::string(host) + "]' is not an IPv6 address";
        return std::nullopt;
      }
    }
  } else {
    // The first ':' ends the host, so an IPv6 address needs its brackets: "fe80::1" gives host
    // "fe80" and port ":1", which is refused.
    const std::size_t colon = rest.find(':');
    if (colon != std::string_view::npos) {
      host = rest.substr(0, colon);
      port = rest.substr(colon + 1);
      if (port.empty()) port = "x";
    }
    for (char c : host) {
      if (!isHostChar(c)) {
        error = "--mqtt: the host name '" + std::string(host) +
                "' holds a character that no host name has (the URL is " + std::string(kUrlForm) +
                ", without a path)";
        return std::nullopt;
      }
    }
  }
  if (host.empty()) {
    error = "--mqtt: no host name in the broker URL (" + std::string(kUrlForm) + ")";
    return std::nullopt;
  }
  url.host = std::string(host);
  if (!port.empty()) {
    const std::optional<int> number = parsePort(port);
    if (!number) {
      error = "--mqtt: the port '" + std::string(port) + "' is not a number from 1 to 65535";
      return std::nullopt;
    }
    url.port = *number;
  }
  return url;
}

// Keep this list in step with applyMqttOption: a name accepted here but not handled there ends as
// an unknown option.
bool isMqttOption(std::string_view name) {
  return name == "--mqtt" || name == "--password-file" || name == "--cafile" ||
         name == "--topic-prefix" || name == "--discovery-prefix" || name == "--queue";
}

// An option given twice keeps the later value. A refused value returns before anyGiven is set.
std::optional<std::string> applyMqttOption(MqttOptions& options, std::string_view name,
                                           std::string_view value) {
  if (name == "--mqtt") {
    std::string error;
    // A bad URL also clears one that an earlier --mqtt had set.
    options.url = parseMqttUrl(value, error);
    if (!options.url) return error;
  } else if (name == "--password-file" || name == "--cafile") {
    if (value.empty()) return std::string(name) + ": the file name is empty";
    (name == "--cafile" ? options.caFile : options.passwordFile) = std::string(value);
  } else if (name == "--topic-prefix" || name == "--discovery-prefix") {
    if (std::optional<std::string> bad = checkPrefix(name, value)) return bad;
    (name == "--topic-prefix" ? options.topicPrefix : options.discoveryPrefix) = std::string(value);
  } else if (name == "--queue") {
    std::size_t limit = 0;
    // Nine digits at most keep limit within a 32-bit size_t. Once digits is false the sum stops
    // growing and the value is refused below.
    bool digits = !value.empty() && value.size() <= 9;
    for (char c : value) {
      if (c < '0' || c > '9') digits = false;
      if (digits) limit = limit * 10 + static_cast<std::size_t>(c - '0');
    }
    if (!digits || limit < 1 || limit > kMaxQueueLimit)
      return "--queue: '" + std::string(value) + "' is not a number of readings from 1 to " +
             std::to_string(kMaxQueueLimit);
    options.queueLimit = limit;
  } else {
    return "unknown MQTT option " + std::string(name);
  }
  // Set for every option, not just --mqtt, so that for example --queue alone is noticed and the
  // missing broker URL reported.
  options.anyGiven = true;
  return std::nullopt;
}

// The defaults and ports are written out here, so a change to MqttOptions or parseMqttUrl must be
// repeated in this text.
std::string mqttUsage() {
  return "  --mqtt URL       publish each reading to the MQTT broker at\n"
         "                   mqtt://[user@]host[:port] (port 1883) or\n"
         "                   mqtts://[user@]host[:port] (TLS, port 8883)\n"
         "  --password-file FILE\n"
         "                   the broker password, read from FILE (a relative FILE from\n"
         "                   $CREDENTIALS_DIRECTORY when set); else from the environment\n"
         "                   variable QTM614_MQTT_PASSWORD; never on the command line\n"
         "  --cafile FILE    CA certificates for mqtts:// (default: the system's store)\n"
         "  --topic-prefix P\n"
         "                   state and status topics under P/<host>/ (default qtm614)\n"
         "  --discovery-prefix P\n"
         "                   Home Assistant discovery under P/ (default homeassistant)\n"
         "  --queue N        readings kept while the broker is away (default 10000);\n"
         "                   past that the oldest are dropped\n";
}

// No password and an empty password differ: password stays without a value only when no file is
// named and the variable is not set. A named file takes precedence, and the environment variable
// is then not looked at.
bool readMqttPassword(const MqttOptions& options, std::optional<std::string>& password,
                      std::string& error) {
  password.reset();
  if (options.passwordFile.empty()) {
    if (const char* fromEnvironment = std::getenv("QTM614_MQTT_PASSWORD"))
      password = fromEnvironment;
    return true;
  }
  std::string path = options.passwordFile;
  const char* credentials = std::getenv("CREDENTIALS_DIRECTORY");
  // With CREDENTIALS_DIRECTORY=/run/cred the name "broker" becomes "/run/cred/broker"; an absolute
  // path is used as given. front() is allowed because an empty name has returned above.
  if (path.front() != '/' && credentials != nullptr && *credentials != '\0')
    path = std::string(credentials) + "/" + path;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "--password-file: cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream content;
  content << file.rdbuf();
  std::string text = content.str();
  // The order matters for "\r\n", where '\n' stands last. Only one line end goes: "secret\n\n"
  // keeps one '\n'.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  password = std::move(text);
  return true;
}

// "lab pc/2" becomes "lab_pc_2". An empty name gives "_", so that the topic never gets an empty
// level.
std::string topicSafeName(std::string_view name) {
  std::string safe;
  for (char c : name) {
    const bool reserved = c == '/' || c == '+' || c == '#' || static_cast<unsigned char>(c) <= 0x20;
    safe += reserved ? '_' : c;
  }
  return safe.empty() ? "_" : safe;
}

}  // namespace qtm614::mqtt
