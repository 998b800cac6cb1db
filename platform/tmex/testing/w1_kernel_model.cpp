/*
 * Plays the kernel's side of the w1 netlink connector over simulated buses, as the current W1
 * system for as long as the model lives. A client's datagram waits in its Socket until receive
 * finds the bus free; process then decodes it, masterCommand runs its commands through runCommand,
 * and pack turns the replies into datagrams in the chosen delivery style. Data replies carry the
 * request's seq + 1 as their ack, status replies the request's own ack. There is no thread behind
 * it: requests run inside the client's call to receive.
 */
#include "platform/tmex/testing/w1_kernel_model.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>

#include "platform/clock/clock.h"
#include "platform/tmex/rom_id.h"

namespace qtm614::w1netlink {
namespace {

using tmex::ResetResult;

constexpr std::uint8_t kSkipRom = 0xCC;
constexpr std::uint8_t kMatchRom = 0x55;
constexpr std::uint8_t kReadScratchpad = 0xBE;
constexpr std::uint8_t kConvertT = 0x44;
constexpr std::int64_t kConversionMicros = 750'000;
// The kernel stops a search after this many IDs by default.
constexpr std::size_t kMostSlavesPerSearch = 64;

// Rounds up to whole milliseconds so as not to wake early: 1500 microseconds left sleep 2 ms. A
// moment already past returns at once.
void sleepUntil(std::int64_t micros) {
  const std::int64_t left = micros - steadyMicros();
  if (left > 0) sleepMs(static_cast<std::uint32_t>((left + 999) / 1000));
}

bool presence(ResetResult r) {
  // A line held low looks like a presence pulse that never ends.
  return r == ResetResult::Presence || r == ResetResult::AlarmPresence || r == ResetResult::Short;
}

W1Message messageLike(const W1Message& request, std::uint8_t status,
                      std::vector<std::uint8_t> payload) {
  return W1Message{request.type, status, request.id, std::move(payload)};
}

// A netlink message of 36 bytes: its header, then a connector header of zeros with no data.
std::vector<std::uint8_t> emptyConnectorMessage() {
  std::vector<std::uint8_t> d(kNetlinkHeaderSize + kConnectorHeaderSize, 0);
  const std::uint32_t length = static_cast<std::uint32_t>(d.size());
  std::memcpy(d.data(), &length, sizeof length);
  std::memcpy(d.data() + 4, &kNetlinkDone, sizeof kNetlinkDone);
  return d;
}

std::vector<std::uint8_t> commandPayload(CommandCode code, std::span<const std::uint8_t> data) {
  const Command c{code, std::vector<std::uint8_t>(data.begin(), data.end())};
  return encodeCommands(std::span(&c, 1));
}

}  // namespace

// One socket's end inside the model: requests wait until their bus is free, replies queue up.
class W1KernelModel::Socket : public Transport {
 public:
  // The model must outlive its sockets, whose destructors take the count back.
  explicit Socket(W1KernelModel& model) : model_(model) { ++model_.openTransports_; }
  ~Socket() override { --model_.openTransports_; }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Only queues the request with its sending time. It reaches the bus in a later receive, so a
  // datagram whose replies are never waited for has no effect there.
  int send(std::span<const std::uint8_t> datagram) override {
    if (model_.sendError != 0) return model_.sendError;
    pending_.push_back(
        {std::vector<std::uint8_t>(datagram.begin(), datagram.end()), steadyMicros()});
    return 0;
  }

  // Looks in turn for an overrun to report, a reply already queued and a request to run. A
  // datagram larger than the buffer is used up by the call that reports EMSGSIZE.
  Received receive(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override {
    const std::int64_t end = steadyMicros() + std::chrono::microseconds(timeout).count();
    for (;;) {
      if (lost_) {
        lost_ = false;
        return {ENOBUFS, 0};
      }
      if (!ready_.empty()) {
        std::vector<std::uint8_t> datagram = std::move(ready_.front());
        ready_.pop_front();
        if (datagram.size() > buffer.size()) return {EMSGSIZE, 0};
        std::copy(datagram.begin(), datagram.end(), buffer.begin());
        return {0, datagram.size()};
      }
      if (!pending_.empty()) {
        // Only the oldest request is considered; later ones wait behind it even if their own bus
        // is free. With the bus busy for another 750 ms and a timeout of 500 ms, the request stays
        // queued and this call times out; a second call of 500 ms runs it after 250 ms.
        const std::int64_t at = model_.runAt(pending_.front().bytes, pending_.front().sentMicros);
        if (at <= end) {
          sleepUntil(at);
          const std::vector<std::uint8_t> request = std::move(pending_.front().bytes);
          pending_.pop_front();
          bool lost = false;
          for (auto& d : model_.process(request, lost)) ready_.push_back(std::move(d));
          if (lost) {
            // The socket's buffer ran over: only the first reply made it.
            if (ready_.size() > 1) ready_.resize(1);
            lost_ = true;
          }
          // Starts over under the same deadline: a loss is to be reported before the reply that
          // survived it, and a dropped request leaves no reply, so the wait goes on.
          continue;
        }
      }
      sleepUntil(end);
      return {ETIMEDOUT, 0};
    }
  }

 private:
  struct Pending {
    std::vector<std::uint8_t> bytes;
    std::int64_t sentMicros = 0;
  };
  W1KernelModel& model_;
  std::deque<Pending> pending_;
  std::deque<std::vector<std::uint8_t>> ready_;
  bool lost_ = false;
};

// Models nest like a stack: each puts back the system it found, so they must be destroyed in
// reverse order of creation.
W1KernelModel::W1KernelModel() : previous_(&currentW1System()) { installW1System(this); }

W1KernelModel::~W1KernelModel() { installW1System(previous_); }

// The network is not owned and must outlive its use here. Adding a known id again revives a
// removed master on a new bus, moves it to the front of the listing and keeps its attached slaves
// and busy time.
void W1KernelModel::addMaster(std::uint32_t id, tmex::simulated::SimulatedNetwork& network) {
  Master& m = masters_[id];
  m.network = &network;
  m.bus = std::make_unique<tmex::simulated::SimulatedBusMaster>(network);
  m.removed = false;
  std::erase(newestFirst_, id);
  newestFirst_.insert(newestFirst_.begin(), id);
}

void W1KernelModel::removeMaster(std::uint32_t id) { masters_[id].removed = true; }

// fromCommand counts from 0, and that command already returns garbage. A message with too few
// commands to reach it leaves the removal armed for a later one.
void W1KernelModel::removeMasterDuringNextMessage(std::uint32_t id, std::size_t fromCommand) {
  Master& master = masters_.at(id);
  master.removeDuringNext = true;
  master.removeFromCommand = fromCommand;
}

// Replaces the busy time rather than extending it, so a shorter hold cuts a longer one short.
void W1KernelModel::holdBus(std::uint32_t id, std::chrono::milliseconds duration) {
  masters_.at(id).busyUntilMicros = steadyMicros() + std::chrono::microseconds(duration).count();
}

void W1KernelModel::otherPartyReset(std::uint32_t id) { masters_.at(id).bus->reset(); }

void W1KernelModel::otherPartyConvert(std::uint32_t id) {
  Master& m = masters_.at(id);
  if (!presence(m.bus->reset())) return;
  m.bus->touchByte(kSkipRom, false);
  m.bus->touchByte(kConvertT, false);
  m.busyUntilMicros = steadyMicros() + kConversionMicros;
}

// The whole exchange goes over the bus at once and its bytes are discarded. The 750 ms exist only
// as busyUntilMicros, which makes the client's master commands wait.
void W1KernelModel::otherPartyReadsChip(std::uint32_t id, tmex::RomId rom) {
  Master& m = masters_.at(id);
  const auto select = [&] {
    if (!presence(m.bus->reset())) return false;
    m.bus->touchByte(kMatchRom, false);
    for (int k = 0; k < 8; ++k) m.bus->touchByte(tmex::romByte(rom, k), false);
    return true;
  };
  if (!select()) return;
  m.bus->touchByte(kConvertT, false);
  m.busyUntilMicros = steadyMicros() + kConversionMicros;
  if (!select()) return;
  m.bus->touchByte(kReadScratchpad, false);
  for (int k = 0; k < 9; ++k) m.bus->touchByte(0xFF, false);
}

// The IDs found are dropped; what remains is the attached list that search extends.
void W1KernelModel::kernelSearch(std::uint32_t id) { search(masters_.at(id), 0xF0); }

// Includes messages that were refused, for an unknown master for instance, since process records a
// message before checking it. One whose commands did not decode gives an empty list.
std::vector<std::vector<Command>> W1KernelModel::masterCommands() const {
  std::vector<std::vector<Command>> out;
  for (const SeenRequest& r : requests_) {
    if (r.type == static_cast<std::uint8_t>(MessageType::MasterCommand)) out.push_back(r.commands);
  }
  return out;
}

std::vector<tmex::RomId> W1KernelModel::attachedSlaves(std::uint32_t id) const {
  const auto it = masters_.find(id);
  return it == masters_.end() ? std::vector<tmex::RomId>{} : it->second.attached;
}

TransportOpening W1KernelModel::openTransport() {
  if (socketError != 0) return {nullptr, socketError};
  return {std::make_unique<Socket>(*this), 0};
}

// The bytes follow from the state alone, so the same start gives the same garbage in each run.
std::uint8_t W1KernelModel::garbageByte() {
  garbageState_ = garbageState_ * 1664525U + 1013904223U;
  return static_cast<std::uint8_t>(garbageState_ >> 24);
}

// The latest end of busy time among the masters addressed, but not before the sending: sent at
// 1000 with a bus busy until 5000 gives 5000, busy until 500 gives 1000. List requests, missing
// masters and undecodable datagrams do not wait.
std::int64_t W1KernelModel::runAt(const std::vector<std::uint8_t>& request,
                                  std::int64_t sentMicros) const {
  std::int64_t at = sentMicros;
  const auto decoded = decodeDatagram(request);
  if (!decoded) return at;
  for (const ConnectorMessage& c : *decoded) {
    for (const W1Message& m : c.messages) {
      if (m.type != static_cast<std::uint8_t>(MessageType::MasterCommand)) continue;
      const auto it = masters_.find(masterOfMessageId(m.id));
      if (it != masters_.end() && !it->second.removed) {
        at = std::max(at, it->second.busyUntilMicros);
      }
    }
  }
  return at;
}

std::vector<std::vector<std::uint8_t>> W1KernelModel::process(
    const std::vector<std::uint8_t>& request, bool& lost) {
  lost = false;
  // The connector takes one netlink message whose length is that of its one connector message.
  std::uint32_t netlinkLength = 0;
  if (request.size() >= kNetlinkHeaderSize) std::memcpy(&netlinkLength, request.data(), 4);
  const auto decoded = decodeDatagram(request);
  if (request.size() > kNetlinkHeaderSize + kMaxRequestConnectorMessage || !decoded ||
      decoded->size() != 1 || netlinkLength != request.size() || (*decoded)[0].messages.empty()) {
    // Dropped without a reply, so the client notices only by its timeout.
    ++dropped_;
    return {};
  }
  const ConnectorMessage& c = (*decoded)[0];
  std::vector<Reply> replies;
  bool goOn = true;
  for (const W1Message& m : c.messages) {
    SeenRequest seen{c.seq, c.ack, c.flags, m.type, masterOfMessageId(m.id), {}};
    if (auto commands = decodeCommands(m.payload)) seen.commands = std::move(*commands);
    requests_.push_back(std::move(seen));

    // An unsupported flag ends the whole datagram: its first message gets EINVAL and the rest get
    // no reply.
    if ((c.flags & ~kBundleReplies) != 0) {
      replies.push_back({c.ack, messageLike(m, EINVAL, {}), true});
      break;
    }
    switch (static_cast<MessageType>(m.type)) {
      case MessageType::ListMasters: {
        // Leaves only the switch: this request stays unanswered and the next message is still
        // handled.
        if (!answersListMasters) break;
        std::vector<std::uint32_t> ids;
        for (const std::uint32_t id : newestFirst_) {
          if (!masters_.at(id).removed) ids.push_back(id);
        }
        replies.push_back({c.seq + 1, messageLike(m, 0, encodeMasterIds(ids)), false});
        break;
      }
      case MessageType::MasterCommand:
        goOn = masterCommand(c, m, replies);
        break;
      default:
        replies.push_back({c.ack, messageLike(m, EPROTO, {}), true});
        goOn = false;
        break;
    }
    // After EPROTO the kernel leaves the rest of the datagram alone.
    if (!goOn) break;
  }
  // A request that produces no replies does not use up the pending loss.
  if (loseNext_ && !replies.empty()) {
    loseNext_ = false;
    lost = true;
  }
  return pack(c.seq, c.flags, replies);
}

// Returns false only when the rest of the datagram is to be skipped. A missing master returns
// true, so messages for other masters in the same datagram still run.
bool W1KernelModel::masterCommand(const ConnectorMessage& c, const W1Message& m,
                                  std::vector<Reply>& replies) {
  // A message without commands is refused before its master is looked up.
  if (m.payload.empty()) {
    replies.push_back({c.ack, messageLike(m, EPROTO, {}), true});
    return false;
  }
  const auto it = masters_.find(masterOfMessageId(m.id));
  if (it == masters_.end() || it->second.removed) {
    replies.push_back({c.ack, messageLike(m, ENODEV, {}), true});
    return true;
  }
  // The whole commands run; one whose length overruns the message ends it with E2BIG.
  std::vector<Command> commands;
  std::optional<CommandCode> overrun;
  for (std::size_t at = 0; at < m.payload.size();) {
    const std::span<const std::uint8_t> rest(m.payload.data() + at, m.payload.size() - at);
    std::uint16_t len = 0;
    if (rest.size() >= kCommandHeaderSize) std::memcpy(&len, rest.data() + 2, sizeof len);
    // The header check comes first, or the subtraction would wrap below zero and let any length
    // pass. With 10 bytes after the header and a len of 12, the loop stops here and keeps the
    // commands before it.
    if (rest.size() < kCommandHeaderSize || len > rest.size() - kCommandHeaderSize) {
      overrun = static_cast<CommandCode>(rest[0]);
      break;
    }
    commands.push_back(
        Command{static_cast<CommandCode>(rest[0]),
                {rest.begin() + kCommandHeaderSize, rest.begin() + kCommandHeaderSize + len}});
    at += kCommandHeaderSize + len;
  }
  // Runs after the refusals above and before the first command touches the bus, so the index
  // counts only messages that found their master.
  if (beforeMasterCommand) beforeMasterCommand(masterCommandIndex_);
  ++masterCommandIndex_;
  Master& master = it->second;
  // Without the bundle flag, the reply to a lone TOUCH, READ or RESET needs all the room the
  // kernel set aside for the replies, so it first sends what it has: nothing, under an
  // all-zero connector header.
  const bool lone =
      commands.size() == 1 && !overrun &&
      (commands[0].code == CommandCode::Touch || commands[0].code == CommandCode::Read ||
       commands[0].code == CommandCode::Reset);
  if (lone && (c.flags & kBundleReplies) == 0) replies.push_back(Reply{0, {}, false, true});
  bool garbage = false;
  for (std::size_t k = 0; k < commands.size(); ++k) {
    if (master.removeDuringNext && k == master.removeFromCommand) {
      master.removeDuringNext = false;
      master.removed = true;
      garbage = true;
    }
    runCommand(master, m, commands[k], garbage, c.seq, c.ack, replies);
    // A master whose adapter stopped answering is removed; its queued commands still answer.
    if (!master.removed && master.network->adapterSilent) {
      master.removed = true;
      garbage = true;
    }
  }
  if (overrun)
    replies.push_back({c.ack, messageLike(m, E2BIG, commandPayload(*overrun, {})), false});
  return true;
}

void W1KernelModel::runCommand(Master& master, const W1Message& m, const Command& command,
                               bool garbage, std::uint32_t seq, std::uint32_t ack,
                               std::vector<Reply>& replies) {
  std::uint8_t status = 0;
  // Unset means no data reply, as for a reset or a write; set but empty still sends one, as for a
  // search that found nothing.
  std::optional<std::vector<std::uint8_t>> data;
  switch (command.code) {
    case CommandCode::Reset: {
      const ResetResult r = master.bus->reset();
      // Under garbage the reset reports success, so its status does not show that the master is
      // gone.
      status = garbage || presence(r) ? 0 : kResetNoPresence;
      break;
    }
    case CommandCode::Touch:
    case CommandCode::Read:
    case CommandCode::Write: {
      std::vector<std::uint8_t> back;
      for (const std::uint8_t b : command.data) {
        // A read takes only its length from the data: nine bytes of any value send nine times 0xFF
        // and return nine bytes.
        const std::uint8_t sent = command.code == CommandCode::Read ? 0xFF : b;
        const std::uint8_t seen = master.bus->touchByte(sent, false).value;
        back.push_back(garbage ? garbageByte() : seen);
      }
      if (command.code != CommandCode::Write) data = std::move(back);
      break;
    }
    case CommandCode::Search:
    case CommandCode::AlarmSearch: {
      const std::vector<tmex::RomId> ids =
          search(master, command.code == CommandCode::Search ? 0xF0 : 0xEC);
      // As the kernel sends them: a u64 each in the host's byte order; a data reply even when
      // the search found nothing.
      std::vector<std::uint8_t> bytes;
      for (const tmex::RomId id : ids) {
        std::uint8_t host[8];
        std::memcpy(host, &id, sizeof host);
        for (const std::uint8_t b : host) bytes.push_back(garbage ? garbageByte() : b);
      }
      data = std::move(bytes);
      break;
    }
    default:
      status = EINVAL;
      break;
  }
  if (data) {
    if (command.code != CommandCode::Touch && command.code != CommandCode::Read &&
        delivery == Delivery::SplitBundles) {
      // A search's IDs, one data reply each (the first holds none when nothing was found).
      if (data->empty()) {
        replies.push_back({seq + 1, messageLike(m, 0, commandPayload(command.code, {})), false});
      }
      for (std::size_t at = 0; at < data->size(); at += 8) {
        const std::span<const std::uint8_t> one(data->data() + at, 8);
        replies.push_back({seq + 1, messageLike(m, 0, commandPayload(command.code, one)), false});
      }
    } else {
      replies.push_back({seq + 1, messageLike(m, 0, commandPayload(command.code, *data)), false});
    }
  }
  // The status comes after the data, so it closes the command's replies.
  replies.push_back({ack, messageLike(m, status, commandPayload(command.code, {})), false});
}

std::vector<std::vector<std::uint8_t>> W1KernelModel::pack(
    std::uint32_t seq, std::uint16_t flags, const std::vector<Reply>& replies) const {
  std::vector<std::vector<std::uint8_t>> datagrams;
  const auto single = [&](const Reply& r) {
    const ConnectorMessage c{seq, r.ack, flags, {r.message}};
    datagrams.push_back(encodeDatagram(std::span(&c, 1), seq));
  };
  if (delivery == Delivery::OneDatagramEach) {
    for (const Reply& r : replies) {
      if (r.empty) {
        datagrams.push_back(emptyConnectorMessage());
      } else {
        single(r);
      }
    }
    return datagrams;
  }
  // Bundled: replies of the same ack one after another share a connector message.
  const std::size_t perDatagram = delivery == Delivery::SplitBundles ? 2 : replies.size();
  std::vector<ConnectorMessage> bundle;
  const auto flush = [&] {
    if (!bundle.empty()) datagrams.push_back(encodeDatagram(bundle, seq));
    bundle.clear();
  };
  for (const Reply& r : replies) {
    if (r.empty) continue;  // bundled, the kernel has room and sends no empty message
    if (r.alone) {
      flush();
      single(r);
      continue;
    }
    if (!bundle.empty() && bundle.back().ack == r.ack) {
      bundle.back().messages.push_back(r.message);
      continue;
    }
    // The limit counts connector messages, not replies. Two touches give data, status, data,
    // status, which with differing acks makes four connector messages: two datagrams when split,
    // one otherwise.
    if (bundle.size() == perDatagram) flush();
    bundle.push_back(ConnectorMessage{seq, r.ack, flags, {r.message}});
  }
  flush();
  return datagrams;
}

std::vector<tmex::RomId> W1KernelModel::search(Master& master, std::uint8_t romCommand) {
  // The kernel's search: a pass per chip, taking at the last discrepancy the other way.
  std::vector<tmex::RomId> ids;
  int discrepancy = 64;
  tmex::RomId last = 0;
  bool lastDevice = false;
  std::size_t passes = 0;
  while (!lastDevice && passes++ < kMostSlavesPerSearch) {
    if (!presence(master.bus->reset())) break;
    master.bus->touchByte(romCommand, false);
    tmex::RomId rom = 0;
    int lastZero = -1;
    bool complete = true;
    for (int i = 0; i < 64; ++i) {
      const bool idBit = master.bus->touchBit(true, false).value;
      const bool complement = master.bus->touchBit(true, false).value;
      // Two ones mean that no chip answered this bit. The pass then gives no ID and the next
      // starts from the same state, so an alarm search without an alarmed chip goes on until the
      // 64 passes are used up.
      if (idBit && complement) {
        complete = false;
        break;
      }
      bool direction = idBit;
      if (idBit == complement) {
        // Before the last discrepancy the previous path is repeated, at it the one branch is
        // taken, and after it zero. Two chips that first differ at bit 8: pass 1, with discrepancy
        // 64, takes 0 there and leaves lastZero 8; pass 2 takes 1 there, leaves no zero branch
        // behind and is the last.
        direction = i < discrepancy ? ((last >> i) & 1U) != 0 : i == discrepancy;
        if (!direction) lastZero = i;
      }
      master.bus->touchBit(direction, false);
      if (direction) rom |= tmex::RomId{1} << i;
    }
    if (!complete) continue;
    if (discrepancy == lastZero || lastZero < 0) lastDevice = true;
    discrepancy = lastZero;
    last = rom;
    ids.push_back(rom);
    // Every ID found is reported; only those with a valid CRC are attached.
    if (rom != 0 && tmex::romCrcValid(rom) &&
        std::find(master.attached.begin(), master.attached.end(), rom) == master.attached.end()) {
      // The separate test for zero is needed because eight zero bytes pass the CRC, and a line
      // held low reads as just that ROM.
      master.attached.push_back(rom);
    }
  }
  return ids;
}

}  // namespace qtm614::w1netlink
