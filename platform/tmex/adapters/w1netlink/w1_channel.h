#pragma once
// One request to the kernel's w1 netlink interface and its replies, over a transport.
//
// Sequence numbers start at 1 and skip 0xFFFFFFFF, whose data replies would carry ack 0. Requests
// go out with ack 0, so that the kernel's two kinds of reply can be told apart: data replies (the
// bytes a TOUCH read back, the IDs a SEARCH found, the master list) carry ack = seq + 1, status
// replies (one per command) the request's own ack. Replies of any other sequence number are left
// over from a request that timed out and are dropped. Each request has a deadline on the platform
// clock; ENOBUFS means the socket lost replies: the socket is drained and the request failed.

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/tmex/adapters/w1netlink/w1_protocol.h"
#include "platform/tmex/adapters/w1netlink/w1_transport.h"

namespace qtm614::w1netlink {

// Longer than the kernel's thermometer driver holds the bus for a conversion (750 ms at 12 bits)
// together with its retries for the bus lock.
inline constexpr std::chrono::milliseconds kRequestDeadline{2000};

enum class Failure : std::uint8_t {
  None,
  NoSuchMaster,  // ENODEV for the whole message: the master id is unknown (or was removed)
  Refused,       // another error for the whole message (error holds the errno)
  TimedOut,      // not every status arrived within the deadline
  RepliesLost,   // ENOBUFS
  Unexpected,    // a reply that does not fit the request
  SocketError,   // send or receive failed (error holds the errno)
};

struct CommandResult {
  std::uint8_t status = 0;         // 0, kResetNoPresence for a RESET, or a positive errno
  std::vector<std::uint8_t> data;  // TOUCH: the bytes read back; SEARCH: 8 bytes per ID
};

struct Exchange {
  Failure failure = Failure::None;
  int error = 0;
  std::vector<CommandResult> results;  // one per command, when failure is None
};

struct MasterList {
  Failure failure = Failure::None;
  int error = 0;
  std::vector<std::uint32_t> ids;
};

class Channel {
 public:
  explicit Channel(std::unique_ptr<Transport> transport, std::uint32_t firstSeq = 1);

  // One MASTER_CMD message with these commands; they run under one hold of the bus lock.
  Exchange masterCommands(std::uint32_t master, std::span<const Command> commands);
  // W1_LIST_MASTERS, which the kernel answers at once.
  MasterList listMasters();

  std::uint32_t nextSeq() const { return nextSeq_; }

 private:
  std::uint32_t takeSeq();
  // The next datagram's connector messages of sequence seq, before the deadline.
  struct Batch {
    Failure failure = Failure::None;
    int error = 0;
    std::vector<ConnectorMessage> messages;
  };
  Batch receiveFor(std::uint32_t seq, std::int64_t deadlineMicros);
  void drain();

  std::unique_ptr<Transport> transport_;
  std::uint32_t nextSeq_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace qtm614::w1netlink
