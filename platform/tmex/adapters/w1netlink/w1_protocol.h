#pragma once
// The messages of Linux's w1 netlink interface, our own declarations of them (the kernel does not
// export its w1 headers). Pure: building and parsing datagrams, no I/O.
//
// A datagram is a netlink header, then connector messages, each holding w1 messages, each holding
// w1 commands, all back to back with no alignment padding, every field in host byte order. The
// fields are read and written byte by byte, since none of them is aligned.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qtm614::w1netlink {

inline constexpr int kNetlinkConnector = 11;  // the netlink protocol number
inline constexpr std::uint16_t kNetlinkDone =
    3;  // the netlink message type the kernel replies with
inline constexpr std::uint32_t kW1ConnectorIdx = 3;
inline constexpr std::uint32_t kW1ConnectorVal = 1;

inline constexpr std::size_t kNetlinkHeaderSize = 16;
inline constexpr std::size_t kConnectorHeaderSize = 20;
inline constexpr std::size_t kMessageHeaderSize = 12;
inline constexpr std::size_t kCommandHeaderSize = 4;
// A request's connector message, its header included, is at most 16,384 bytes (so its data at
// most 16,364); the kernel drops a larger one without a reply.
inline constexpr std::size_t kMaxRequestConnectorMessage = 16384;
inline constexpr std::size_t kMaxRequestData = kMaxRequestConnectorMessage - kConnectorHeaderSize;
// A reply's data reaches 16,383 bytes after its connector header.
inline constexpr std::size_t kMaxReplyData = 16383;
inline constexpr std::size_t kMaxReplyDatagram =
    kNetlinkHeaderSize + kConnectorHeaderSize + kMaxReplyData;

// Connector message flags: replies bundled into as few datagrams as possible.
inline constexpr std::uint16_t kBundleReplies = 1;

enum class MessageType : std::uint8_t {
  SlaveAdd = 0,
  SlaveRemove = 1,
  MasterAdd = 2,
  MasterRemove = 3,
  MasterCommand = 4,
  SlaveCommand = 5,
  ListMasters = 6,
};

enum class CommandCode : std::uint8_t {
  Read = 0,
  Write = 1,
  Search = 2,
  AlarmSearch = 3,
  Touch = 4,
  Reset = 5,
  SlaveAdd = 6,
  SlaveRemove = 7,
  ListSlaves = 8,
};

// The status of a RESET that saw no presence pulse; 0 means presence. Other statuses are errno
// values, positive.
inline constexpr std::uint8_t kResetNoPresence = 0xFF;

struct Command {
  CommandCode code = CommandCode::Reset;
  std::vector<std::uint8_t> data;  // TOUCH: the bytes sent, or in a reply the bytes read back
  friend bool operator==(const Command&, const Command&) = default;
};

using MessageId = std::array<std::uint8_t, 8>;  // a slave's ROM ID, or master id and reserved

struct W1Message {
  std::uint8_t type = 0;
  std::uint8_t status = 0;
  MessageId id{};
  std::vector<std::uint8_t> payload;  // what follows the header: commands, or master ids
  friend bool operator==(const W1Message&, const W1Message&) = default;
};

struct ConnectorMessage {
  std::uint32_t seq = 0;
  std::uint32_t ack = 0;
  std::uint16_t flags = 0;
  std::vector<W1Message> messages;
  friend bool operator==(const ConnectorMessage&, const ConnectorMessage&) = default;
};

// The id field of a message to master `master`: the id, then 4 reserved bytes.
MessageId masterMessageId(std::uint32_t master);
// The master id of such a field.
std::uint32_t masterOfMessageId(const MessageId& id);

std::vector<std::uint8_t> encodeCommands(std::span<const Command> commands);
// nullopt when a command's length runs past the end.
std::optional<std::vector<Command>> decodeCommands(std::span<const std::uint8_t> payload);

// One netlink message (of type kNetlinkDone, sequence netlinkSeq) holding the connector messages
// one after another.
std::vector<std::uint8_t> encodeDatagram(std::span<const ConnectorMessage> messages,
                                         std::uint32_t netlinkSeq);
// Every connector message of the w1 connector in the datagram, in order (the datagram may hold
// several netlink messages, each several connector messages); those of other connectors are left
// out. nullopt when a length does not fit.
std::optional<std::vector<ConnectorMessage>> decodeDatagram(std::span<const std::uint8_t> datagram);

// Requests: one connector message with ack 0 and no flags, and one w1 message.
std::vector<std::uint8_t> masterCommandRequest(std::uint32_t seq, std::uint32_t master,
                                               std::span<const Command> commands);
std::vector<std::uint8_t> listMastersRequest(std::uint32_t seq);

// The master ids of a LIST_MASTERS reply's payload (u32 each); nullopt when it is not whole ids.
std::optional<std::vector<std::uint32_t>> decodeMasterIds(std::span<const std::uint8_t> payload);
std::vector<std::uint8_t> encodeMasterIds(std::span<const std::uint32_t> ids);

// The IDs of a SEARCH reply: a u64 each in the host's byte order, which the kernel builds bit by
// bit, ROM bit n as bit n, so that the family code is the low byte (on a big-endian host it
// comes last). `order` is the host's; tests give the other. nullopt when it is not whole IDs.
std::optional<std::vector<std::uint64_t>> decodeSlaveIds(std::span<const std::uint8_t> data,
                                                         std::endian order = std::endian::native);

}  // namespace qtm614::w1netlink
