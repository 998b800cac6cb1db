#include "platform/tmex/adapters/w1netlink/w1_channel.h"

#include <cerrno>
#include <utility>

#include "platform/clock/clock.h"

namespace qtm614::w1netlink {
namespace {

constexpr std::uint32_t kLastSeq = 0xFFFFFFFE;
// A socket that keeps delivering while it is drained is given up on after this many datagrams.
constexpr int kMostDrained = 1000;
// Room for the largest reply and the padding to a multiple of four after it.
constexpr std::size_t kBufferSize = kMaxReplyDatagram + 3;

std::uint32_t validSeq(std::uint32_t seq) { return seq == 0 || seq > kLastSeq ? 1 : seq; }

}  // namespace

Channel::Channel(std::unique_ptr<Transport> transport, std::uint32_t firstSeq)
    : transport_(std::move(transport)), nextSeq_(validSeq(firstSeq)), buffer_(kBufferSize) {}

std::uint32_t Channel::takeSeq() {
  const std::uint32_t seq = nextSeq_;
  nextSeq_ = seq == kLastSeq ? 1 : seq + 1;
  return seq;
}

void Channel::drain() {
  for (int i = 0; i < kMostDrained; ++i) {
    const Received r = transport_->receive(buffer_, std::chrono::milliseconds(0));
    if (r.error != 0 && r.error != ENOBUFS && r.error != EMSGSIZE) return;
  }
}

Channel::Batch Channel::receiveFor(std::uint32_t seq, std::int64_t deadlineMicros) {
  for (;;) {
    const std::int64_t left = deadlineMicros - steadyMicros();
    if (left <= 0) return {Failure::TimedOut, 0, {}};
    const Received r = transport_->receive(buffer_, std::chrono::milliseconds((left + 999) / 1000));
    if (r.error == ETIMEDOUT) return {Failure::TimedOut, 0, {}};  // it waited for all that was left
    if (r.error == EINTR) continue;
    // The kernel sends its replies to us by unicast and waits while our socket is full, so
    // ENOBUFS (replies dropped) can only come to a socket that joined the w1 multicast group,
    // which ours does not; kept so that such a socket would fail rather than wait.
    if (r.error == ENOBUFS) {
      drain();
      return {Failure::RepliesLost, ENOBUFS, {}};
    }
    if (r.error == EMSGSIZE) continue;  // not a reply of ours: ours are small
    if (r.error != 0) return {Failure::SocketError, r.error, {}};
    std::optional<std::vector<ConnectorMessage>> decoded =
        decodeDatagram(std::span<const std::uint8_t>(buffer_.data(), r.size));
    if (!decoded) continue;
    Batch batch;
    for (ConnectorMessage& c : *decoded) {
      if (c.seq == seq) batch.messages.push_back(std::move(c));
    }
    if (!batch.messages.empty()) return batch;
  }
}

Exchange Channel::masterCommands(std::uint32_t master, std::span<const Command> commands) {
  const std::uint32_t seq = takeSeq();
  const std::int64_t deadline =
      steadyMicros() + std::chrono::microseconds(kRequestDeadline).count();
  const std::vector<std::uint8_t> request = masterCommandRequest(seq, master, commands);
  // The kernel would drop it without a reply.
  if (request.size() > kNetlinkHeaderSize + kMaxRequestConnectorMessage) {
    return {Failure::Refused, E2BIG, {}};
  }
  if (const int error = transport_->send(request); error != 0) {
    return {Failure::SocketError, error, {}};
  }
  Exchange ex;
  ex.results.resize(commands.size());
  std::size_t statuses = 0;
  while (statuses < commands.size()) {
    Batch batch = receiveFor(seq, deadline);
    if (batch.failure != Failure::None) return {batch.failure, batch.error, {}};
    for (const ConnectorMessage& c : batch.messages) {
      const bool data = c.ack == seq + 1;
      if (!data && c.ack != 0) continue;
      for (const W1Message& m : c.messages) {
        if (m.type != static_cast<std::uint8_t>(MessageType::MasterCommand)) {
          return {Failure::Unexpected, 0, {}};
        }
        if (!data && m.payload.empty()) {
          // An error for the whole message: no command ran.
          if (m.status == ENODEV) return {Failure::NoSuchMaster, ENODEV, {}};
          return {Failure::Refused, m.status, {}};
        }
        const std::optional<std::vector<Command>> replied = decodeCommands(m.payload);
        if (!replied || replied->size() != 1 || statuses >= commands.size() ||
            (*replied)[0].code != commands[statuses].code) {
          return {Failure::Unexpected, 0, {}};
        }
        CommandResult& result = ex.results[statuses];
        const std::vector<std::uint8_t>& bytes = (*replied)[0].data;
        if (data) {
          result.data.insert(result.data.end(), bytes.begin(), bytes.end());
          continue;
        }
        if (!bytes.empty()) return {Failure::Unexpected, 0, {}};
        result.status = m.status;
        ++statuses;
      }
    }
  }
  // A TOUCH that ran answers exactly as many bytes as it sent.
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const bool touched = commands[i].code == CommandCode::Touch && ex.results[i].status == 0;
    if (touched && ex.results[i].data.size() != commands[i].data.size()) {
      return {Failure::Unexpected, 0, {}};
    }
  }
  return ex;
}

MasterList Channel::listMasters() {
  const std::uint32_t seq = takeSeq();
  const std::int64_t deadline =
      steadyMicros() + std::chrono::microseconds(kRequestDeadline).count();
  if (const int error = transport_->send(listMastersRequest(seq)); error != 0) {
    return {Failure::SocketError, error, {}};
  }
  for (;;) {
    Batch batch = receiveFor(seq, deadline);
    if (batch.failure != Failure::None) return {batch.failure, batch.error, {}};
    for (const ConnectorMessage& c : batch.messages) {
      for (const W1Message& m : c.messages) {
        if (m.type != static_cast<std::uint8_t>(MessageType::ListMasters)) {
          return {Failure::Unexpected, 0, {}};
        }
        if (c.ack == 0 && m.payload.empty() && m.status != 0) {
          return {Failure::Refused, m.status, {}};
        }
        if (c.ack != seq + 1) continue;
        std::optional<std::vector<std::uint32_t>> ids = decodeMasterIds(m.payload);
        if (!ids) return {Failure::Unexpected, 0, {}};
        return {Failure::None, 0, std::move(*ids)};
      }
    }
  }
}

}  // namespace qtm614::w1netlink
