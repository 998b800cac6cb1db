// The shapes of the kernel's replies that the kernel model (platform/tmex/testing) holds to,
// checked against the real kernel: boot Faults, whose master 1 has no chip and master 3 one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "platform/tmex/adapters/w1netlink/w1_protocol.h"
#include "platform/tmex/adapters/w1netlink/w1_transport.h"
#include "tests/platform/tmex/w1netlink/w1_replies.h"

namespace qtm614::kernel_tests {
namespace {

using namespace w1netlink;
using namespace w1netlink::testing;
using Bytes = std::vector<std::uint8_t>;

constexpr auto kMasterCmd = static_cast<std::uint8_t>(MessageType::MasterCommand);

// Every datagram the kernel answers `request` with, each on a socket of its own.
std::vector<Bytes> exchange(const Bytes& request) {
  return w1netlink::testing::exchange(openNetlinkSocket(), request);
}

Bytes toMaster(std::uint32_t seq, std::uint32_t master, std::vector<Command> commands) {
  return masterCommandRequest(seq, master, commands);
}

TEST(Faults, ALoneCommandsRepliesComeAfterAnEmptyConnectorMessage) {
  struct Case {
    const char* what;
    std::vector<Command> commands;
    bool empty;
  };
  // An empty message is expected ahead of the replies when the request holds one command,
  // whichever command it is. RESET and TOUCH sent together in one request get their first reply
  // with nothing before it.
  const Case cases[] = {
      {"RESET", {{CommandCode::Reset, {}}}, true},
      {"TOUCH", {{CommandCode::Touch, {0xFF}}}, true},
      {"RESET, TOUCH", {{CommandCode::Reset, {}}, {CommandCode::Touch, {0xFF}}}, false},
  };
  // Each case has its own sequence number, 100 to 102, by which w1Messages picks out the replies
  // that belong to it.
  std::uint32_t seq = 100;
  for (const Case& c : cases) {
    const std::vector<Bytes> datagrams = exchange(toMaster(seq, 3, c.commands));
    // The first datagram that is ours: the empty one, or one of this request's replies.
    std::optional<bool> firstIsEmpty;
    // A datagram that is neither empty nor a reply to seq leaves firstIsEmpty unset and is passed
    // over, so it cannot decide the case.
    for (const Bytes& d : datagrams) {
      if (isEmptyConnectorMessage(d)) {
        firstIsEmpty = true;
      } else if (!w1Messages({d}, seq).empty()) {
        firstIsEmpty = false;
      }
      // This asks whether a value has been set, not what it is: a stored false, meaning a reply
      // came first, ends the loop too. The assertion below works the same way.
      if (firstIsEmpty) break;
    }
    ASSERT_TRUE(firstIsEmpty) << c.what << ": no reply";
    EXPECT_EQ(*firstIsEmpty, c.empty) << c.what;
    ++seq;
  }
}

TEST(Faults, ASearchThatFindsNothingStillSendsItsDataReply) {
  const std::vector<Seen> seen =
      w1Messages(exchange(toMaster(200, 1, {{CommandCode::Search, {}}})), 200);
  // The data reply comes first and the status message second. The size must be asserted, because
  // the checks below index both.
  ASSERT_EQ(seen.size(), 2u);
  // The data reply's ack is the request's number plus one, here 200 + 1, while the status message
  // that ends the command has ack 0.
  EXPECT_EQ(seen[0].ack, 201u);
  EXPECT_EQ(ofReply(seen[0].message), (Command{CommandCode::Search, {}}));
  EXPECT_EQ(seen[1].ack, 0u);
  EXPECT_EQ(seen[1].message.status, 0);
}

TEST(Faults, SearchResultsAreHostOrderU64sAlsoWithABadCrc) {
  // Master 3 has one chip; master 8 another beside one whose ROM ID's CRC is wrong, which the
  // search reports though the kernel does not attach it.
  const std::uint64_t chip3 = 0xB1017A3C12646128ULL;
  // As a number, an ID has the family in its lowest byte and the CRC in its highest:
  // 10.000803B54E17 with CRC EC becomes EC, 000803B54E17, 10.
  const std::uint64_t chip8 = 0xEC000803B54E1710ULL;
  // The correct CRC of 28.0000A4C19E31 is 0F; here all its bits are flipped, and 0F xor FF is F0.
  const std::uint64_t badCrc = 0xF00000A4C19E3128ULL;
  struct Case {
    std::uint32_t master;
    std::vector<std::uint64_t> ids;
  };
  const Case cases[] = {{3, {chip3}}, {8, {badCrc, chip8}}};
  std::uint32_t seq = 250;
  for (const Case& c : cases) {
    const std::vector<Seen> seen =
        w1Messages(exchange(toMaster(seq, c.master, {{CommandCode::Search, {}}})), seq);
    ++seq;
    ASSERT_FALSE(seen.empty()) << "master " << c.master;
    const std::optional<Command> data = ofReply(seen[0].message);
    ASSERT_TRUE(data);
    std::optional<std::vector<std::uint64_t>> ids = decodeSlaveIds(data->data);
    ASSERT_TRUE(ids);
    // The order in which the search finds chips is not under test, so both sides are sorted. The
    // expected list needs it as well: for master 8 it is written F0... before EC...
    std::sort(ids->begin(), ids->end());
    std::vector<std::uint64_t> expected = c.ids;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(*ids, expected) << "master " << c.master;
  }
}

TEST(Faults, ACommandOverrunningItsMessageAnswersE2bigAfterTheOnesBefore) {
  Bytes payload = encodeCommands(std::vector<Command>{{CommandCode::Reset, {}}});
  // A TOUCH header whose length field says 10 (low byte first: 10, 0) followed by just two data
  // bytes. It is written out byte by byte because the length has to disagree with the data.
  const Bytes overrun = {static_cast<std::uint8_t>(CommandCode::Touch), 0, 10, 0, 0xFF, 0xFF};
  payload.insert(payload.end(), overrun.begin(), overrun.end());
  const std::vector<Seen> seen = w1Messages(
      exchange(datagramOf(300, {W1Message{kMasterCmd, 0, masterMessageId(3), payload}})), 300);
  // The valid RESET in front is still carried out and answered. The overrunning TOUCH then gets a
  // reply without data, whose status is the positive errno value.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(ofReply(seen[0].message), (Command{CommandCode::Reset, {}}));
  EXPECT_EQ(seen[0].message.status, 0) << "the reset ran and saw the chip";
  EXPECT_EQ(ofReply(seen[1].message), (Command{CommandCode::Touch, {}}));
  EXPECT_EQ(seen[1].message.status, E2BIG);
}

TEST(Faults, NothingAfterAnEproto) {
  // A master command with an empty payload is what provokes the EPROTO. The valid reset travels
  // behind it in the same datagram, so a second reply would show that the kernel had gone on.
  const W1Message withoutCommands{kMasterCmd, 0, masterMessageId(3), {}};
  const W1Message reset{kMasterCmd, 0, masterMessageId(3),
                        encodeCommands(std::vector<Command>{{CommandCode::Reset, {}}})};
  const std::vector<Seen> seen =
      w1Messages(exchange(datagramOf(400, {withoutCommands, reset})), 400);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message.status, EPROTO);
  EXPECT_TRUE(seen[0].message.payload.empty());
}

TEST(Faults, MastersAreListedNewestFirst) {
  const std::vector<Seen> seen = w1Messages(exchange(listMastersRequest(500)), 500);
  ASSERT_EQ(seen.size(), 1u);
  // The boot string describes eight masters, the first by the empty text before its first ';'. The
  // list is compared as received, since its order is the point of the test.
  EXPECT_EQ(decodeMasterIds(seen[0].message.payload),
            (std::vector<std::uint32_t>{8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST(Faults, AnOversizeRequestGetsNoReply) {
  // The most data one TOUCH can carry: with the message header and the command header it adds up
  // to exactly kMaxRequestData. One byte more must get no answer, while this size must.
  const std::size_t most = kMaxRequestData - kMessageHeaderSize - kCommandHeaderSize;
  EXPECT_TRUE(
      w1Messages(exchange(toMaster(600, 3, {{CommandCode::Touch, Bytes(most + 1, 0xFF)}})), 600)
          .empty())
      << "dropped without a reply";
  const std::vector<Seen> fits =
      w1Messages(exchange(toMaster(601, 3, {{CommandCode::Touch, Bytes(most, 0xFF)}})), 601);
  ASSERT_FALSE(fits.empty());
  const std::optional<Command> data = ofReply(fits[0].message);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->data.size(), most) << "the largest request is answered";
}

}  // namespace
}  // namespace qtm614::kernel_tests
