/*
 * Answers what a session start asks of the system, from uname, /proc and a netlink socket, or from
 * a replacement that installW1System puts in front of them. The parsing functions take plain text,
 * so they work the same on either source.
 */
#include "platform/tmex/adapters/w1netlink/w1_system.h"

#include <sys/utsname.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace qtm614::w1netlink {
namespace {

class RealSystem : public W1System {
 public:
  std::string kernelRelease() override {
    utsname names{};
    // An empty release makes kernelVersion return nullopt, so the failure shows up there.
    if (::uname(&names) != 0) return {};
    return names.release;
  }
  TextRead connectorTable() override {
    std::ifstream in("/proc/net/connector");
    // The stream may leave errno at 0; ENOENT then keeps the error nonzero whenever there is no
    // text.
    if (!in) return {std::nullopt, errno != 0 ? errno : ENOENT};
    std::ostringstream text;
    text << in.rdbuf();
    return {text.str(), 0};
  }
  TransportOpening openTransport() override { return openNetlinkSocket(); }
};

W1System* installed = nullptr;

// Removes the digits it read from the caller's view, so the next call goes on behind them.
// Stopping at six digits keeps value at 999,999 or less, within int.
std::optional<int> leadingNumber(std::string_view& text) {
  std::size_t n = 0;
  int value = 0;
  while (n < text.size() && n < 6 && text[n] >= '0' && text[n] <= '9') {
    value = value * 10 + (text[n] - '0');
    ++n;
  }
  if (n == 0) return std::nullopt;
  text.remove_prefix(n);
  return value;
}

}  // namespace

W1System& currentW1System() {
  static RealSystem real;
  return installed != nullptr ? *installed : real;
}

void installW1System(W1System* system) { installed = system; }

// "6.1.0-18-amd64" gives 6, then the dot is dropped and 1 is read; the rest is ignored. "6" or
// "6.x" gives nullopt.
std::optional<std::pair<int, int>> kernelVersion(std::string_view release) {
  const std::optional<int> major = leadingNumber(release);
  if (!major || release.empty() || release[0] != '.') return std::nullopt;
  release.remove_prefix(1);
  const std::optional<int> minor = leadingNumber(release);
  if (!minor) return std::nullopt;
  return std::pair{*major, *minor};
}

bool connectorTableListsW1(std::string_view table) {
  std::istringstream lines{std::string(table)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string name;
    std::string id;
    // Extraction skips the padding between columns, and both fields must match exactly, so a
    // heading line or a longer name does not count.
    if (fields >> name >> id && name == "w1" && id == "3:1") return true;
  }
  return false;
}

std::string errnoName(int error) {
  switch (error) {
    case EPERM:
      return "EPERM";
    case EACCES:
      return "EACCES";
    case ECONNREFUSED:
      return "ECONNREFUSED";
    case EPROTONOSUPPORT:
      return "EPROTONOSUPPORT";
    case EAFNOSUPPORT:
      return "EAFNOSUPPORT";
    case ENOBUFS:
      return "ENOBUFS";
    case ENODEV:
      return "ENODEV";
    case ENOENT:
      return "ENOENT";
    default:
      return "errno " + std::to_string(error);
  }
}

}  // namespace qtm614::w1netlink
