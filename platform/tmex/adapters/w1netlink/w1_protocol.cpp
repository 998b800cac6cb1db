/*
 * Turns w1 requests into datagram bytes and datagram bytes back into structs, keeping no state
 * between calls. Encoding works from the inside out: commands become the payload of a w1 message,
 * w1 messages the data of a connector message, and the netlink header is filled in last, when the
 * total size is known. Decoding goes the other way, checking each length against the bytes left
 * before using it. One length that does not fit rejects the whole input, so callers never get a
 * partial list.
 */
#include "platform/tmex/adapters/w1netlink/w1_protocol.h"

#include <cstring>

namespace qtm614::w1netlink {
namespace {

// Fields in host byte order at any offset.
template <typename T>
void put(std::vector<std::uint8_t>& out, T value) {
  // The width written is that of T, so callers cast sizes to the field's exact type first; a bare
  // size_t would put 8 bytes on a 64-bit host and shift everything after it.
  std::uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Overwrites bytes that already exist and never grows the vector, so offset + sizeof(T) must lie
// within out.
template <typename T>
void putAt(std::vector<std::uint8_t>& out, std::size_t offset, T value) {
  std::memcpy(out.data() + offset, &value, sizeof(T));
}

// Does no bounds check: each caller first makes sure that a whole header, or a whole id, is left
// at the offset.
template <typename T>
T get(std::span<const std::uint8_t> in, std::size_t offset) {
  T value;
  std::memcpy(&value, in.data() + offset, sizeof(T));
  return value;
}

// Empty input is valid and gives an empty list; a tail shorter than a header is not.
std::optional<std::vector<W1Message>> decodeMessages(std::span<const std::uint8_t> in) {
  std::vector<W1Message> messages;
  std::size_t at = 0;
  while (at < in.size()) {
    if (in.size() - at < kMessageHeaderSize) return std::nullopt;
    W1Message m;
    m.type = in[at];
    m.status = in[at + 1];
    const auto len = get<std::uint16_t>(in, at + 2);
    std::memcpy(m.id.data(), in.data() + at + 4, m.id.size());
    at += kMessageHeaderSize;
    // Compared with the bytes left, not as at + len against the size, so the sum cannot wrap. A
    // len equal to the rest is fine: the message ends the input.
    if (len > in.size() - at) return std::nullopt;
    m.payload.assign(in.begin() + static_cast<std::ptrdiff_t>(at),
                     in.begin() + static_cast<std::ptrdiff_t>(at + len));
    at += len;
    messages.push_back(std::move(m));
  }
  return messages;
}

// The connector messages inside one netlink message's payload.
bool decodeConnectorMessages(std::span<const std::uint8_t> in, std::vector<ConnectorMessage>& out) {
  // On false, out may already hold messages decoded before the bad one; decodeDatagram then drops
  // the whole list.
  std::size_t at = 0;
  while (at < in.size()) {
    if (in.size() - at < kConnectorHeaderSize) return false;
    const auto idx = get<std::uint32_t>(in, at);
    const auto val = get<std::uint32_t>(in, at + 4);
    ConnectorMessage c;
    c.seq = get<std::uint32_t>(in, at + 8);
    c.ack = get<std::uint32_t>(in, at + 12);
    const auto len = get<std::uint16_t>(in, at + 16);
    c.flags = get<std::uint16_t>(in, at + 18);
    at += kConnectorHeaderSize;
    if (len > in.size() - at) return false;
    const std::span<const std::uint8_t> data = in.subspan(at, len);
    // Moves past the data before the connector is checked, so a message of another connector is
    // stepped over whole and its contents are never parsed as w1 messages.
    at += len;
    if (idx != kW1ConnectorIdx || val != kW1ConnectorVal) continue;
    std::optional<std::vector<W1Message>> messages = decodeMessages(data);
    if (!messages) return false;
    c.messages = std::move(*messages);
    out.push_back(std::move(c));
  }
  return true;
}

// Rounds up to a multiple of four: 53 gives 56 & ~3 = 56, and 52 gives 55 & ~3 = 52.
constexpr std::size_t alignedToFour(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

}  // namespace

MessageId masterMessageId(std::uint32_t master) {
  MessageId id{};
  std::memcpy(id.data(), &master, sizeof master);
  return id;
}

std::uint32_t masterOfMessageId(const MessageId& id) {
  std::uint32_t master = 0;
  std::memcpy(&master, id.data(), sizeof master);
  return master;
}

// Each length counts only the data after the 4-byte header. On a little-endian host a TOUCH of the
// single byte FFh becomes 04 00 01 00 FF, and a RESET 05 00 00 00. The field has 16 bits, so a
// command's data must stay below 65,536 bytes.
std::vector<std::uint8_t> encodeCommands(std::span<const Command> commands) {
  std::vector<std::uint8_t> out;
  for (const Command& c : commands) {
    out.push_back(static_cast<std::uint8_t>(c.code));
    out.push_back(0);  // reserved
    put(out, static_cast<std::uint16_t>(c.data.size()));
    out.insert(out.end(), c.data.begin(), c.data.end());
  }
  return out;
}

std::optional<std::vector<Command>> decodeCommands(std::span<const std::uint8_t> payload) {
  std::vector<Command> commands;
  std::size_t at = 0;
  while (at < payload.size()) {
    if (payload.size() - at < kCommandHeaderSize) return std::nullopt;
    Command c;
    // The code is not checked against the enumerators, so a value outside them reaches the caller
    // as it came.
    c.code = static_cast<CommandCode>(payload[at]);
    const auto len = get<std::uint16_t>(payload, at + 2);
    at += kCommandHeaderSize;
    if (len > payload.size() - at) return std::nullopt;
    c.data.assign(payload.begin() + static_cast<std::ptrdiff_t>(at),
                  payload.begin() + static_cast<std::ptrdiff_t>(at + len));
    at += len;
    commands.push_back(std::move(c));
  }
  return commands;
}

std::vector<std::uint8_t> encodeDatagram(std::span<const ConnectorMessage> messages,
                                         std::uint32_t netlinkSeq) {
  // Reserves the netlink header as zeros, since its length field depends on everything appended
  // below.
  std::vector<std::uint8_t> out(kNetlinkHeaderSize, 0);
  for (const ConnectorMessage& c : messages) {
    // Built apart from out because the connector header, which comes first, needs the size of this
    // data.
    std::vector<std::uint8_t> data;
    for (const W1Message& m : c.messages) {
      data.push_back(m.type);
      data.push_back(m.status);
      put(data, static_cast<std::uint16_t>(m.payload.size()));
      data.insert(data.end(), m.id.begin(), m.id.end());
      data.insert(data.end(), m.payload.begin(), m.payload.end());
    }
    put(out, kW1ConnectorIdx);
    put(out, kW1ConnectorVal);
    put(out, c.seq);
    put(out, c.ack);
    put(out, static_cast<std::uint16_t>(data.size()));
    put(out, c.flags);
    out.insert(out.end(), data.begin(), data.end());
  }
  // This length includes its own header, unlike those of the inner layers. A lone RESET to one
  // master gives 16 + 20 + 12 + 4 = 52.
  putAt(out, 0, static_cast<std::uint32_t>(out.size()));
  putAt(out, 4, kNetlinkDone);
  putAt(out, 6, std::uint16_t{0});  // flags
  putAt(out, 8, netlinkSeq);
  putAt(out, 12, std::uint32_t{0});  // port id: the kernel
  return out;
}

std::optional<std::vector<ConnectorMessage>> decodeDatagram(
    std::span<const std::uint8_t> datagram) {
  std::vector<ConnectorMessage> out;
  std::size_t at = 0;
  // Netlink messages start at multiples of four; what is left after the last is padding.
  while (datagram.size() - at >= kNetlinkHeaderSize) {
    const auto len = get<std::uint32_t>(datagram, at);
    const auto type = get<std::uint16_t>(datagram, at + 4);
    // The lower bound keeps the subtraction below from wrapping and makes each pass move forward,
    // even for a len of 0.
    if (len < kNetlinkHeaderSize || len > datagram.size() - at) return std::nullopt;
    // Netlink messages of another type are skipped without failing the datagram.
    if (type == kNetlinkDone &&
        !decodeConnectorMessages(
            datagram.subspan(at + kNetlinkHeaderSize, len - kNetlinkHeaderSize), out)) {
      return std::nullopt;
    }
    at += alignedToFour(len);
    // Rounding can carry at past the end: a last message of 53 bytes in a 53-byte datagram gives
    // 56. Without this exit the unsigned subtraction in the loop condition would wrap and reading
    // would go on.
    if (at >= datagram.size()) break;
  }
  return out;
}

// The same seq goes into the connector header and the netlink header.
std::vector<std::uint8_t> masterCommandRequest(std::uint32_t seq, std::uint32_t master,
                                               std::span<const Command> commands) {
  const ConnectorMessage c{seq,
                           0,
                           0,
                           {W1Message{static_cast<std::uint8_t>(MessageType::MasterCommand), 0,
                                      masterMessageId(master), encodeCommands(commands)}}};
  return encodeDatagram(std::span(&c, 1), seq);
}

std::vector<std::uint8_t> listMastersRequest(std::uint32_t seq) {
  const ConnectorMessage c{
      seq, 0, 0, {W1Message{static_cast<std::uint8_t>(MessageType::ListMasters), 0, {}, {}}}};
  return encodeDatagram(std::span(&c, 1), seq);
}

std::optional<std::vector<std::uint32_t>> decodeMasterIds(std::span<const std::uint8_t> payload) {
  // An empty payload passes and means no masters; 6 bytes would be one id and a half.
  if (payload.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint32_t> ids;
  for (std::size_t at = 0; at < payload.size(); at += 4)
    ids.push_back(get<std::uint32_t>(payload, at));
  return ids;
}

std::vector<std::uint8_t> encodeMasterIds(std::span<const std::uint32_t> ids) {
  std::vector<std::uint8_t> out;
  for (const std::uint32_t id : ids) put(out, id);
  return out;
}

std::optional<std::vector<std::uint64_t>> decodeSlaveIds(std::span<const std::uint8_t> data,
                                                         std::endian order) {
  if (data.size() % 8 != 0) return std::nullopt;
  std::vector<std::uint64_t> ids;
  for (std::size_t at = 0; at < data.size(); at += 8) {
    std::uint64_t id = 0;
    for (std::size_t k = 0; k < 8; ++k) {
      // Picks the byte that holds bits 8k to 8k + 7. For k = 0 that is data[at] in little-endian
      // order and data[at + 7] in big-endian order, so the family code lands in the low byte
      // either way.
      const std::size_t byte = order == std::endian::little ? k : 7 - k;
      id |= static_cast<std::uint64_t>(data[at + byte]) << (8 * k);
    }
    ids.push_back(id);
  }
  return ids;
}

}  // namespace qtm614::w1netlink
