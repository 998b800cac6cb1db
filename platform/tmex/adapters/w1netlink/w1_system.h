#pragma once
// What port type 20 needs from the system it runs on: the kernel's release, the table of netlink
// connectors, and the socket. Tests install a model of the kernel in its place, as they install a
// virtual clock.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/tmex/adapters/w1netlink/w1_transport.h"

namespace qtm614::w1netlink {

struct TextRead {
  std::optional<std::string> text;
  int error = 0;  // the errno when there is no text
};

class W1System {
 public:
  virtual ~W1System() = default;
  // As uname -r prints it, for example "6.1.0-18-amd64".
  virtual std::string kernelRelease() = 0;
  // The text of /proc/net/connector.
  virtual TextRead connectorTable() = 0;
  virtual TransportOpening openTransport() = 0;
};

// The installed system: the real one unless a test installed another.
W1System& currentW1System();
// nullptr puts the real one back. The caller keeps ownership.
void installW1System(W1System* system);

// Pure parts of the checks a session start makes.

// Major and minor number at the start of a release string; nullopt when it does not start so.
std::optional<std::pair<int, int>> kernelVersion(std::string_view release);
// Kernels before 3.16 used another reply scheme and broadcast their replies.
inline constexpr std::pair<int, int> kFirstKernel{3, 16};
// /proc/net/connector has the line of the w1 connector, "w1" and "3:1".
bool connectorTableListsW1(std::string_view table);

// The symbolic name of an errno the port type reports ("EACCES"), or its number.
std::string errnoName(int error);

}  // namespace qtm614::w1netlink
