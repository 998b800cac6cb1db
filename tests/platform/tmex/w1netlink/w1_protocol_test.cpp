// The w1 netlink datagrams byte for byte: requests as the kernel expects them, replies as it sends
// them (host byte order, no padding inside a netlink message), and what does not parse.

#include "platform/tmex/adapters/w1netlink/w1_protocol.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace qtm614::w1netlink {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The tables are written for a little-endian host.
class W1Protocol : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::endian::native != std::endian::little) GTEST_SKIP() << "tables are little-endian";
  }
};

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Netlink header: length, type NLMSG_DONE, no flags, sequence, port 0.
Bytes netlinkHeader(std::uint8_t length, std::uint8_t seq) {
  return {length, 0, 0, 0, 3, 0, 0, 0, seq, 0, 0, 0, 0, 0, 0, 0};
}
// Connector header of the w1 connector (3, 1).
Bytes connectorHeader(std::uint8_t seq, std::uint8_t ack, std::uint8_t length,
                      std::uint8_t flags = 0) {
  return {3, 0, 0, 0, 1, 0, 0, 0, seq, 0, 0, 0, ack, 0, 0, 0, length, 0, flags, 0};
}
Bytes masterMessageHeader(std::uint8_t status, std::uint8_t length, std::uint8_t master) {
  return {4, status, length, 0, master, 0, 0, 0, 0, 0, 0, 0};
}

TEST_F(W1Protocol, ListMastersRequest) {
  EXPECT_EQ(listMastersRequest(1), cat({netlinkHeader(48, 1), connectorHeader(1, 0, 12),
                                        Bytes{6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));
}

TEST_F(W1Protocol, MasterCommandRequests) {
  struct Case {
    std::uint32_t seq;
    std::uint32_t master;
    std::vector<Command> commands;
    Bytes expected;
  };
  const Case cases[] = {
      // TMSetup's message: RESET, TOUCH FFh.
      {7,
       2,
       {{CommandCode::Reset, {}}, {CommandCode::Touch, {0xFF}}},
       cat({netlinkHeader(16 + 20 + 12 + 9, 7), connectorHeader(7, 0, 12 + 9),
            masterMessageHeader(0, 9, 2), Bytes{5, 0, 0, 0, 4, 0, 1, 0, 0xFF}})},
      // A master id and a sequence number of four different bytes each, at unaligned offsets.
      {0x0A0B0C0D,
       0x01020304,
       {{CommandCode::Search, {}}},
       cat({Bytes{16 + 20 + 12 + 4, 0, 0, 0, 3, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A, 0, 0, 0, 0},
            Bytes{3, 0, 0, 0, 1, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A, 0, 0, 0, 0, 16, 0, 0, 0},
            Bytes{4, 0, 4, 0, 0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0}, Bytes{2, 0, 0, 0}})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(masterCommandRequest(c.seq, c.master, c.commands), c.expected) << c.seq;
  }
}

TEST_F(W1Protocol, LongCommandLengthsTakeTwoBytes) {
  const Command touch{CommandCode::Touch, Bytes(300, 0xFF)};
  const Bytes encoded = encodeCommands(std::span(&touch, 1));
  ASSERT_EQ(encoded.size(), 304u);
  EXPECT_EQ(Bytes(encoded.begin(), encoded.begin() + 4), (Bytes{4, 0, 0x2C, 0x01}));
}

TEST_F(W1Protocol, MasterIds) {
  EXPECT_EQ(masterMessageId(7), (MessageId{7, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(masterOfMessageId(MessageId{0x04, 0x03, 0x02, 0x01, 9, 9, 9, 9}), 0x01020304u);
  const std::uint32_t ids[] = {1, 0x01020304};
  EXPECT_EQ(encodeMasterIds(ids), (Bytes{1, 0, 0, 0, 4, 3, 2, 1}));
  EXPECT_EQ(decodeMasterIds(Bytes{1, 0, 0, 0, 4, 3, 2, 1}),
            (std::vector<std::uint32_t>{1, 0x01020304}));
  EXPECT_EQ(decodeMasterIds(Bytes{}), std::vector<std::uint32_t>{});
  EXPECT_EQ(decodeMasterIds(Bytes{1, 0, 0}), std::nullopt);
}

TEST_F(W1Protocol, KernelRepliesDecode) {
  // A bundled answer to a TOUCH of two bytes: the data reply (ack = seq + 1) and the status reply
  // (the request's ack 0) as two connector messages in one netlink message.
  const Bytes bundled =
      cat({netlinkHeader(16 + 20 + 12 + 6 + 20 + 12 + 4, 5), connectorHeader(5, 6, 18, 1),
           masterMessageHeader(0, 6, 1), Bytes{4, 0, 2, 0, 0xAA, 0xBB},
           connectorHeader(5, 0, 16, 1), masterMessageHeader(0, 4, 1), Bytes{4, 0, 0, 0}});
  const std::vector<ConnectorMessage> expected = {
      {5, 6, 1, {W1Message{4, 0, masterMessageId(1), Bytes{4, 0, 2, 0, 0xAA, 0xBB}}}},
      {5, 0, 1, {W1Message{4, 0, masterMessageId(1), Bytes{4, 0, 0, 0}}}},
  };
  EXPECT_EQ(decodeDatagram(bundled), expected);

  // Two netlink messages in one datagram, the first of 37 bytes padded to 40: a message of
  // another connector, left out, and a status reply of its own shape (ENODEV, no command).
  const Bytes enodev = cat({connectorHeader(9, 0, 12), Bytes{4, 19, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}});
  const Bytes foreign = Bytes{1, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x42};
  const Bytes padded = cat(
      {netlinkHeader(static_cast<std::uint8_t>(16 + foreign.size()), 9), foreign, Bytes{0, 0, 0},
       netlinkHeader(static_cast<std::uint8_t>(16 + enodev.size()), 9), enodev});
  const std::vector<ConnectorMessage> expectedPadded = {
      {9, 0, 0, {W1Message{4, 19, masterMessageId(3), {}}}}};
  EXPECT_EQ(decodeDatagram(padded), expectedPadded);
}

TEST_F(W1Protocol, SeveralW1MessagesInOneConnectorMessage) {
  const Bytes datagram = cat({netlinkHeader(16 + 20 + 16 + 16, 4), connectorHeader(4, 0, 32, 1),
                              masterMessageHeader(0, 4, 1), Bytes{5, 0, 0, 0},
                              masterMessageHeader(0xFF, 4, 1), Bytes{4, 0, 0, 0}});
  const auto decoded = decodeDatagram(datagram);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->size(), 1u);
  ASSERT_EQ((*decoded)[0].messages.size(), 2u);
  EXPECT_EQ((*decoded)[0].messages[1].status, 0xFF);
  EXPECT_EQ(decodeCommands((*decoded)[0].messages[0].payload),
            (std::vector<Command>{{CommandCode::Reset, {}}}));
}

TEST_F(W1Protocol, MalformedDatagramsDoNotParse) {
  const Bytes good = cat({netlinkHeader(16 + 20 + 12 + 4, 1), connectorHeader(1, 0, 16),
                          masterMessageHeader(0, 4, 1), Bytes{5, 0, 0, 0}});
  ASSERT_TRUE(decodeDatagram(good));
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint8_t value;
  };
  const Case cases[] = {
      {"netlink length below its header", 0, 15},
      {"netlink length past the end", 0, 53},
      {"connector length past the end", 16 + 16, 17},
      {"w1 length past the end", 16 + 20 + 2, 5},
      {"w1 length leaving bytes that are no message", 16 + 20 + 2, 0},
  };
  for (const Case& c : cases) {
    Bytes bad = good;
    bad[c.offset] = c.value;
    EXPECT_EQ(decodeDatagram(bad), std::nullopt) << c.what;
  }
  EXPECT_EQ(decodeDatagram(Bytes(good.begin(), good.begin() + 40)), std::nullopt) << "cut short";
}

TEST_F(W1Protocol, SearchRepliesAreHostOrderU64s) {
  // The kernel's u64 of ID B1017A3C12646128 as a little- and as a big-endian host stores it.
  const Bytes little = {0x28, 0x61, 0x64, 0x12, 0x3C, 0x7A, 0x01, 0xB1};
  const Bytes big(little.rbegin(), little.rend());
  const std::vector<std::uint64_t> one = {0xB1017A3C12646128ULL};
  EXPECT_EQ(decodeSlaveIds(little, std::endian::little), one);
  EXPECT_EQ(decodeSlaveIds(big, std::endian::big), one);
  Bytes two = big;
  two.insert(two.end(), big.begin(), big.end());
  two[8] = 0x10;
  EXPECT_EQ(decodeSlaveIds(two, std::endian::big),
            (std::vector<std::uint64_t>{0xB1017A3C12646128ULL, 0x10017A3C12646128ULL}));
  EXPECT_EQ(decodeSlaveIds(Bytes{}), std::vector<std::uint64_t>{});
  EXPECT_EQ(decodeSlaveIds(Bytes(7, 0)), std::nullopt);
}

TEST_F(W1Protocol, CommandsDecode) {
  EXPECT_EQ(decodeCommands(Bytes{5, 0, 0, 0, 4, 0, 2, 0, 1, 2}),
            (std::vector<Command>{{CommandCode::Reset, {}}, {CommandCode::Touch, {1, 2}}}));
  EXPECT_EQ(decodeCommands(Bytes{4, 0, 3, 0, 1, 2}), std::nullopt) << "data cut short";
  EXPECT_EQ(decodeCommands(Bytes{4, 0}), std::nullopt) << "header cut short";
  EXPECT_EQ(decodeCommands(Bytes{}), std::vector<Command>{});
}

TEST_F(W1Protocol, EncodedDatagramsDecodeToWhatWasEncoded) {
  const std::vector<ConnectorMessage> messages = {
      {0xFFFFFFFE,
       0xFFFFFFFF,
       1,
       {W1Message{4, 0, masterMessageId(12), Bytes{2, 0, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8}}}},
      {0xFFFFFFFE,
       0,
       1,
       {W1Message{4, 0, masterMessageId(12), Bytes{2, 0, 0, 0}},
        W1Message{4, 22, masterMessageId(12), Bytes{9, 0, 0, 0}}}},
  };
  EXPECT_EQ(decodeDatagram(encodeDatagram(messages, 0xFFFFFFFE)), messages);
}

}  // namespace
}  // namespace qtm614::w1netlink
