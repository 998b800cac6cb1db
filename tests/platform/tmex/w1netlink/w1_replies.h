#pragma once
// Requests sent and replies read datagram by datagram over a w1 netlink transport: the kernel
// model's (on the virtual clock) or a real kernel's socket, so that both answer the same checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/tmex/adapters/w1netlink/w1_protocol.h"
#include "platform/tmex/adapters/w1netlink/w1_transport.h"

namespace qtm614::w1netlink::testing {

// Every datagram that answers `request`, until the transport is quiet for 300 ms.
inline std::vector<std::vector<std::uint8_t>> exchange(TransportOpening opening,
                                                       const std::vector<std::uint8_t>& request) {
  EXPECT_TRUE(opening.transport) << "errno " << opening.error;
  if (!opening.transport) return {};
  EXPECT_EQ(opening.transport->send(request), 0);
  std::vector<std::vector<std::uint8_t>> datagrams;
  std::vector<std::uint8_t> buffer(kMaxReplyDatagram);
  for (;;) {
    const Received r = opening.transport->receive(buffer, std::chrono::milliseconds(300));
    if (r.error != 0) break;
    datagrams.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(r.size));
  }
  return datagrams;
}

// One datagram of one connector message with `messages`.
inline std::vector<std::uint8_t> datagramOf(std::uint32_t seq, std::vector<W1Message> messages) {
  const ConnectorMessage c{seq, 0, 0, std::move(messages)};
  return encodeDatagram(std::span(&c, 1), seq);
}

// A w1 message of a reply, with its connector message's ack.
struct Seen {
  std::uint32_t ack;
  W1Message message;
};

// The w1 messages of the replies, in order; with `seq`, only those to that request (a kernel
// socket's port id comes back after it is closed, and with it the late replies to another's).
inline std::vector<Seen> w1Messages(const std::vector<std::vector<std::uint8_t>>& datagrams,
                                    std::optional<std::uint32_t> seq = std::nullopt) {
  std::vector<Seen> seen;
  for (const std::vector<std::uint8_t>& d : datagrams) {
    const std::optional<std::vector<ConnectorMessage>> decoded = decodeDatagram(d);
    EXPECT_TRUE(decoded);
    if (!decoded) continue;
    for (const ConnectorMessage& c : *decoded) {
      if (seq && c.seq != *seq) continue;
      for (const W1Message& m : c.messages) seen.push_back({c.ack, m});
    }
  }
  return seen;
}

// The connector message with no w1 message that the kernel sends before a lone command's replies.
inline bool isEmptyConnectorMessage(const std::vector<std::uint8_t>& d) {
  return d.size() == kNetlinkHeaderSize + kConnectorHeaderSize &&
         std::all_of(d.begin() + kNetlinkHeaderSize, d.end(),
                     [](std::uint8_t b) { return b == 0; });
}

// The one command that a reply holds.
inline std::optional<Command> ofReply(const W1Message& m) {
  const std::optional<std::vector<Command>> commands = decodeCommands(m.payload);
  if (!commands || commands->size() != 1) return std::nullopt;
  return commands->front();
}

}  // namespace qtm614::w1netlink::testing
