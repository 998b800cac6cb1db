#pragma once
// For tests: a model of the kernel's side of the w1 netlink interface, installed in place of the
// system (the kernel release, /proc/net/connector and the socket). Its masters run on simulated
// networks. It answers as the kernel's w1 netlink code does from 3.16 on: data replies with
// ack = seq + 1, then one status reply per command with the request's ack; positive errno
// statuses; an unknown master answered by an ENODEV reply of its own shape (no command); status
// 0xFF for a reset without presence; a line held low reads as presence and zero slots; malformed
// or oversize requests dropped without a reply; a command overrunning its message answered E2BIG
// after the commands before it ran; nothing after an EPROTO; the empty connector message before
// the replies to a lone TOUCH, READ or RESET; a search's data reply even when it found nothing,
// only IDs with a valid CRC attached; masters listed newest first; replies one per datagram,
// bundled, or bundled and split over several datagrams. A master removed while its commands run
// answers garbage for them, and ENODEV afterwards. Other users of the bus (a bare reset, the
// kernel's thermometer driver converting, the kernel's periodic search) can act between two of our
// messages.
//
// Replies take no time, except where the bus is held by another user: a request then runs once
// the bus is free. Time is the installed clock's (a virtual clock in tests).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/tmex/adapters/simulated/simulated_bus_master.h"
#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/adapters/w1netlink/w1_protocol.h"
#include "platform/tmex/adapters/w1netlink/w1_system.h"

namespace qtm614::w1netlink {

class W1KernelModel : public W1System {
 public:
  enum class Delivery : std::uint8_t {
    OneDatagramEach,  // as without the bundle flag
    Bundled,          // all replies of a request in one datagram
    SplitBundles,     // bundled, two connector messages per datagram, a search's IDs one by one
  };

  struct SeenRequest {
    std::uint32_t seq = 0;
    std::uint32_t ack = 0;
    std::uint16_t flags = 0;
    std::uint8_t type = 0;
    std::uint32_t master = 0;
    std::vector<Command> commands;
  };

  // Installs itself as the system; the destructor puts back the one it replaced.
  W1KernelModel();
  ~W1KernelModel() override;
  W1KernelModel(const W1KernelModel&) = delete;
  W1KernelModel& operator=(const W1KernelModel&) = delete;

  // The system around the interface.
  std::string release = "6.1.0-18-amd64";
  TextRead connectors{"Name            ID\ncn_proc         1:1\nw1              3:1\n", 0};
  int socketError = 0;  // opening a socket fails with this errno
  int sendError = 0;    // every send fails with this errno
  bool answersListMasters = true;
  Delivery delivery = Delivery::OneDatagramEach;

  // A master on the network (the caller keeps it).
  void addMaster(std::uint32_t id, tmex::simulated::SimulatedNetwork& network);
  // Gone: later requests get ENODEV.
  void removeMaster(std::uint32_t id);
  // The next message to the master finds it removed while its commands run: those from the
  // given one on (by index in the message) answer garbage.
  void removeMasterDuringNextMessage(std::uint32_t id, std::size_t fromCommand = 0);
  // Another user holds the master's bus for this long from now; requests wait behind it.
  void holdBus(std::uint32_t id, std::chrono::milliseconds duration);
  // The socket overflows while the next request is answered: its first reply stays queued, the
  // rest are lost, and the next receive reports ENOBUFS. The kernel never does this to a socket
  // that only gets unicast replies (it waits for room); it stands for a socket in the w1
  // multicast group, so that the driver's ENOBUFS path stays tested.
  void loseRepliesOfNextRequest() { loseNext_ = true; }
  // Runs before each MASTER_CMD message is carried out, with its index (0 for the first).
  std::function<void(std::size_t index)> beforeMasterCommand;

  // Other users of a master's bus, acting now.
  void otherPartyReset(std::uint32_t id);
  // The kernel's thermometer driver: reset, Skip ROM, Convert T, then it holds the bus until the
  // conversion is done (750 ms).
  void otherPartyConvert(std::uint32_t id);
  // The kernel's thermometer driver reading one chip through its sysfs file: reset, Match ROM,
  // Convert T and the bus held for the conversion, then reset, Match ROM, Read Scratchpad and
  // nine bytes. The chip is left selected.
  void otherPartyReadsChip(std::uint32_t id, tmex::RomId rom);
  // The kernel's periodic search.
  void kernelSearch(std::uint32_t id);

  // What came in: every request that could be read, in order.
  const std::vector<SeenRequest>& requests() const { return requests_; }
  // The commands of every MASTER_CMD message, in order.
  std::vector<std::vector<Command>> masterCommands() const;
  std::size_t droppedRequests() const { return dropped_; }
  std::size_t openTransports() const { return openTransports_; }
  // The chips the kernel attached to a master through its searches.
  std::vector<tmex::RomId> attachedSlaves(std::uint32_t id) const;

  std::string kernelRelease() override { return release; }
  TextRead connectorTable() override { return connectors; }
  TransportOpening openTransport() override;

 private:
  class Socket;
  struct Master {
    tmex::simulated::SimulatedNetwork* network = nullptr;
    std::unique_ptr<tmex::simulated::SimulatedBusMaster> bus;
    std::int64_t busyUntilMicros = 0;
    bool removed = false;
    bool removeDuringNext = false;
    std::size_t removeFromCommand = 0;
    std::vector<tmex::RomId> attached;
  };
  struct Reply {
    std::uint32_t ack = 0;
    W1Message message;
    bool alone = false;  // sent at once in a datagram of its own (the ENODEV reply)
    bool empty = false;  // the empty connector message before a lone command's replies
  };

  friend class Socket;
  // When a request sent at sentMicros can run.
  std::int64_t runAt(const std::vector<std::uint8_t>& request, std::int64_t sentMicros) const;
  // Carries out one request; the datagrams to deliver, and whether replies were lost.
  std::vector<std::vector<std::uint8_t>> process(const std::vector<std::uint8_t>& request,
                                                 bool& lost);
  // False when the kernel would stop at this message (EPROTO).
  bool masterCommand(const ConnectorMessage& c, const W1Message& m, std::vector<Reply>& replies);
  void runCommand(Master& master, const W1Message& m, const Command& command, bool garbage,
                  std::uint32_t seq, std::uint32_t ack, std::vector<Reply>& replies);
  std::vector<std::vector<std::uint8_t>> pack(std::uint32_t seq, std::uint16_t flags,
                                              const std::vector<Reply>& replies) const;
  std::vector<tmex::RomId> search(Master& master, std::uint8_t romCommand);
  std::uint8_t garbageByte();

  W1System* previous_;
  std::map<std::uint32_t, Master> masters_;
  std::vector<std::uint32_t> newestFirst_;  // W1_LIST_MASTERS's order, as the kernel's list has it
  std::vector<SeenRequest> requests_;
  std::size_t dropped_ = 0;
  std::size_t openTransports_ = 0;
  std::size_t masterCommandIndex_ = 0;
  bool loseNext_ = false;
  std::uint32_t garbageState_ = 0x2545F491;
};

}  // namespace qtm614::w1netlink
