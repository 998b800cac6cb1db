// The model's replies where the kernel's w1 netlink code (drivers/w1/w1_netlink.c, 6.1) gives
// them a shape of its own, read datagram by datagram off a raw socket of the model.

#include <algorithm>
#include <cerrno>

#include "platform/tmex/adapters/w1netlink/w1_channel.h"
#include "platform/tmex/devices/ds18b20.h"
#include "tests/platform/tmex/w1netlink/w1_fixture.h"
#include "tests/platform/tmex/w1netlink/w1_replies.h"

namespace qtm614::w1netlink::testing {
namespace {

// Sends raw request bytes to the kernel model and checks the order, acks, statuses and payloads of
// the replies. A test first gives the model a master, then exchange() sends one request and
// collects datagrams until the transport falls quiet. w1Messages() flattens them into w1 messages
// paired with their connector ack, and ofReply() decodes the single command a reply holds.
// Requests that the encoders cannot express are put together by hand as W1Message payloads.
class W1KernelReplies : public W1Test {
 protected:
  // Every datagram the model answers `request` with.
  std::vector<Bytes> exchange(const Bytes& request) {
    // The qualifier is needed: the member of the same name hides the free function. Each call
    // opens a transport of its own, so replies to different requests cannot mix.
    return testing::exchange(model.openTransport(), request);
  }
};

constexpr auto kMasterCmd = static_cast<std::uint8_t>(MessageType::MasterCommand);

TEST_F(W1KernelReplies, ALoneCommandsRepliesComeAfterAnEmptyConnectorMessage) {
  network(1);
  struct Case {
    const char* what;
    Commands commands;
    bool empty;
  };
  const Case cases[] = {
      {"RESET", {reset()}, true},
      {"TOUCH", {touch({0xFF})}, true},
      {"READ", {{CommandCode::Read, Bytes(2, 0)}}, true},
      {"RESET, TOUCH", {reset(), touch({0xFF})}, false},
  };
  for (const Case& c : cases) {
    const std::vector<Bytes> datagrams = exchange(masterCommandRequest(7, 1, c.commands));
    ASSERT_FALSE(datagrams.empty()) << c.what;
    EXPECT_EQ(isEmptyConnectorMessage(datagrams[0]), c.empty) << c.what;
    // The empty message has an all-zero connector header, so its id is not the w1 connector's (3,
    // 1). It therefore decodes to an empty list, not to nullopt.
    const std::optional<std::vector<ConnectorMessage>> first = decodeDatagram(datagrams[0]);
    ASSERT_TRUE(first) << c.what;
    EXPECT_EQ(first->empty(), c.empty) << c.what << ": not a w1 connector message";
  }
  Channel channel(model.openTransport().transport);
  const Exchange ex = channel.masterCommands(1, Commands{reset()});
  EXPECT_EQ(ex.failure, Failure::None) << "the channel passes over it";
}

TEST_F(W1KernelReplies, ASearchThatFindsNothingStillSendsItsDataReply) {
  network(3);  // empty
  const std::vector<Seen> seen =
      w1Messages(exchange(masterCommandRequest(7, 3, Commands{{CommandCode::Search, {}}})));
  // The data reply comes first with ack = seq + 1, here 7 + 1 = 8. The status reply follows with
  // the request's own ack, 0.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].ack, 8u);
  EXPECT_EQ(ofReply(seen[0].message), (Command{CommandCode::Search, {}})) << "no IDs";
  EXPECT_EQ(seen[1].ack, 0u);
  EXPECT_EQ(seen[1].message.status, 0);
}

TEST_F(W1KernelReplies, ACommandOverrunningItsMessageAnswersE2bigAfterTheOnesBefore) {
  network(1);
  Bytes payload = encodeCommands(Commands{reset()});
  // The command header declares 10 data bytes but only 2 follow. The lengths of the enclosing
  // messages still fit, so only the command itself overruns.
  const Bytes overrun = {static_cast<std::uint8_t>(CommandCode::Touch), 0, 10, 0, 0xFF, 0xFF};
  payload.insert(payload.end(), overrun.begin(), overrun.end());
  const std::vector<Seen> seen =
      w1Messages(exchange(datagramOf(7, {W1Message{kMasterCmd, 0, masterMessageId(1), payload}})));
  ASSERT_EQ(seen.size(), 2u);
  ASSERT_TRUE(ofReply(seen[0].message));
  EXPECT_EQ(ofReply(seen[0].message)->code, CommandCode::Reset);
  EXPECT_EQ(seen[0].message.status, 0) << "the reset ran";
  EXPECT_EQ(ofReply(seen[1].message), (Command{CommandCode::Touch, {}}));
  EXPECT_EQ(seen[1].message.status, E2BIG);
}

TEST_F(W1KernelReplies, NothingAfterAnEproto) {
  network(1);
  const W1Message withoutCommands{kMasterCmd, 0, masterMessageId(1), {}};
  const W1Message resetOne{kMasterCmd, 0, masterMessageId(1), encodeCommands(Commands{reset()})};
  const std::vector<Seen> seen = w1Messages(exchange(datagramOf(7, {withoutCommands, resetOne})));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message.status, EPROTO);
  EXPECT_TRUE(seen[0].message.payload.empty());
  // The message without commands may itself be recorded as an empty entry, so each entry is
  // checked rather than the list's size.
  for (const Commands& commands : model.masterCommands()) {
    EXPECT_TRUE(commands.empty()) << "the reset after it never ran";
  }
}

TEST_F(W1KernelReplies, AnIdWithABadCrcIsReportedButNotAttached) {
  tmex::simulated::SimulatedNetwork net;
  // Flips only the top byte, which holds the ROM's CRC: B1017A3C12646128 becomes 4E017A3C12646128.
  const tmex::RomId bad = tmex::simulated::kPort1Chip ^ 0xFF00000000000000ULL;
  for (const tmex::RomId rom : {bad, tmex::simulated::kNetwork2ChipA}) {
    tmex::devices::ThermometerSetup setup;
    setup.rom = rom;
    net.bus.attach(std::make_unique<tmex::devices::Ds18b20>(setup));
  }
  model.addMaster(5, net);
  const std::vector<Seen> seen =
      w1Messages(exchange(masterCommandRequest(7, 5, Commands{{CommandCode::Search, {}}})));
  ASSERT_FALSE(seen.empty());
  const std::optional<Command> data = ofReply(seen[0].message);
  ASSERT_TRUE(data);
  std::optional<std::vector<std::uint64_t>> ids = decodeSlaveIds(data->data);
  ASSERT_TRUE(ids);
  // Sorted so that the check does not depend on the order in which the search finds the chips; the
  // expected list must be in ascending order.
  std::sort(ids->begin(), ids->end());
  EXPECT_EQ(*ids, (std::vector<std::uint64_t>{tmex::simulated::kNetwork2ChipA, bad}));
  EXPECT_EQ(model.attachedSlaves(5), std::vector<tmex::RomId>{tmex::simulated::kNetwork2ChipA});
}

TEST_F(W1KernelReplies, MastersAreListedNewestFirst) {
  // Added as 2, 1, 3 so that newest first (3, 1, 2) differs from both numeric orders and from the
  // order of adding.
  network(2);
  network(1);
  network(3);
  const std::vector<Seen> seen = w1Messages(exchange(listMastersRequest(7)));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(decodeMasterIds(seen[0].message.payload), (std::vector<std::uint32_t>{3, 1, 2}));
}

}  // namespace
}  // namespace qtm614::w1netlink::testing
