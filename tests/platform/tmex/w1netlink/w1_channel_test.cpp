// The channel's rules: sequence numbers, ack matching, stale replies, lost replies, the deadline
// on the platform clock, and replies that do not fit the request.

#include "platform/tmex/adapters/w1netlink/w1_channel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <memory>
#include <variant>
#include <vector>

#include "platform/clock/virtual_clock.h"

namespace qtm614::w1netlink {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What the test's kernel answers, in order: a datagram or an error, each after a delay.
struct Step {
  std::uint32_t afterMs = 0;
  std::variant<Bytes, int> what;
};

struct Line {
  std::vector<Bytes> sent;
  std::deque<Step> steps;
  int sendError = 0;
  int receives = 0;
};

class ScriptedTransport : public Transport {
 public:
  explicit ScriptedTransport(Line& line) : line_(line) {}
  int send(std::span<const std::uint8_t> datagram) override {
    line_.sent.emplace_back(datagram.begin(), datagram.end());
    return line_.sendError;
  }
  Received receive(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override {
    ++line_.receives;
    const auto wait = static_cast<std::uint32_t>(timeout.count());
    if (line_.steps.empty() || line_.steps.front().afterMs > wait) {
      if (!line_.steps.empty()) line_.steps.front().afterMs -= wait;
      sleepMs(wait);
      return {ETIMEDOUT, 0};
    }
    Step step = std::move(line_.steps.front());
    line_.steps.pop_front();
    sleepMs(step.afterMs);
    if (const int* error = std::get_if<int>(&step.what)) return {*error, 0};
    const Bytes& d = std::get<Bytes>(step.what);
    std::copy(d.begin(), d.end(), buffer.begin());
    return {0, d.size()};
  }

 private:
  Line& line_;
};

constexpr std::uint32_t kMaster = 3;

Bytes reply(std::uint32_t seq, std::uint32_t ack, std::uint8_t status, Bytes payload,
            std::uint8_t type = static_cast<std::uint8_t>(MessageType::MasterCommand)) {
  const ConnectorMessage c{
      seq, ack, 0, {W1Message{type, status, masterMessageId(kMaster), payload}}};
  return encodeDatagram(std::span(&c, 1), seq);
}
Bytes commandBytes(CommandCode code, Bytes data = {}) {
  const Command c{code, std::move(data)};
  return encodeCommands(std::span(&c, 1));
}
Bytes data(std::uint32_t seq, CommandCode code, Bytes bytes) {
  return reply(seq, seq + 1, 0, commandBytes(code, std::move(bytes)));
}
Bytes status(std::uint32_t seq, CommandCode code, std::uint8_t value = 0) {
  return reply(seq, 0, value, commandBytes(code));
}

const Bytes kTwoCommandHeaders = {4, 0, 0, 0, 5, 0, 0, 0};

const std::vector<Command> kResetAndTouch = {{CommandCode::Reset, {}},
                                             {CommandCode::Touch, {0x55, 0xFF}}};

class W1Channel : public ::testing::Test {
 protected:
  Channel channel(std::uint32_t firstSeq = 1) {
    return Channel(std::make_unique<ScriptedTransport>(line), firstSeq);
  }
  // The answer of a kernel to kResetAndTouch of sequence seq: presence, 55h and A5h read back.
  void answerResetAndTouch(std::uint32_t seq) {
    line.steps.push_back({0, status(seq, CommandCode::Reset)});
    line.steps.push_back({0, data(seq, CommandCode::Touch, {0x55, 0xA5})});
    line.steps.push_back({0, status(seq, CommandCode::Touch)});
  }
  std::uint32_t sentSeq(std::size_t i) const {
    const auto decoded = decodeDatagram(line.sent.at(i));
    return decoded ? decoded->at(0).seq : 0;
  }

  ScopedVirtualClock clock;
  Line line;
};

TEST_F(W1Channel, RepliesAreMatchedByAck) {
  Channel ch = channel();
  answerResetAndTouch(1);
  const Exchange ex = ch.masterCommands(kMaster, kResetAndTouch);
  ASSERT_EQ(ex.failure, Failure::None);
  ASSERT_EQ(ex.results.size(), 2u);
  EXPECT_EQ(ex.results[0].status, 0);
  EXPECT_TRUE(ex.results[0].data.empty());
  EXPECT_EQ(ex.results[1].data, (Bytes{0x55, 0xA5}));
  EXPECT_EQ(line.sent, std::vector<Bytes>{masterCommandRequest(1, kMaster, kResetAndTouch)})
      << "sent with ack 0 and no flags";
  EXPECT_EQ(clock->sleptMs(), 0u);
}

TEST_F(W1Channel, StatusesAreKeptPerCommand) {
  Channel ch = channel();
  line.steps.push_back({0, status(1, CommandCode::Reset, kResetNoPresence)});
  line.steps.push_back({0, status(1, CommandCode::Touch, EIO)});
  const Exchange ex = ch.masterCommands(kMaster, kResetAndTouch);
  ASSERT_EQ(ex.failure, Failure::None);
  EXPECT_EQ(ex.results[0].status, kResetNoPresence);
  EXPECT_EQ(ex.results[1].status, EIO);
}

TEST_F(W1Channel, SequenceNumbersStartAtOneAndSkipTheLastValue) {
  Channel ch = channel();
  for (std::uint32_t seq = 1; seq <= 3; ++seq) {
    answerResetAndTouch(seq);
    EXPECT_EQ(ch.masterCommands(kMaster, kResetAndTouch).failure, Failure::None);
  }
  EXPECT_EQ(sentSeq(0), 1u);
  EXPECT_EQ(sentSeq(2), 3u);

  line.sent.clear();
  Channel late = channel(0xFFFFFFFE);
  answerResetAndTouch(0xFFFFFFFE);
  EXPECT_EQ(late.masterCommands(kMaster, kResetAndTouch).failure, Failure::None);
  answerResetAndTouch(1);
  EXPECT_EQ(late.masterCommands(kMaster, kResetAndTouch).failure, Failure::None);
  EXPECT_EQ(sentSeq(0), 0xFFFFFFFEu);
  EXPECT_EQ(sentSeq(1), 1u) << "0xFFFFFFFF would give data replies ack 0";
  EXPECT_EQ(channel(0xFFFFFFFF).nextSeq(), 1u);
  EXPECT_EQ(channel(0).nextSeq(), 1u);
}

TEST_F(W1Channel, RepliesOfAnotherSequenceAreDropped) {
  Channel ch = channel(5);
  // Left over from request 4, which timed out, and one from a request of the future.
  line.steps.push_back({0, status(4, CommandCode::Reset, kResetNoPresence)});
  line.steps.push_back({0, data(4, CommandCode::Touch, {0x00, 0x00})});
  line.steps.push_back({0, status(5, CommandCode::Reset)});
  line.steps.push_back({0, status(4, CommandCode::Touch, EIO)});
  line.steps.push_back({0, data(6, CommandCode::Touch, {0x00, 0x00})});
  line.steps.push_back({0, data(5, CommandCode::Touch, {0x55, 0xA5})});
  line.steps.push_back({0, status(5, CommandCode::Touch)});
  const Exchange ex = ch.masterCommands(kMaster, kResetAndTouch);
  ASSERT_EQ(ex.failure, Failure::None);
  EXPECT_EQ(ex.results[0].status, 0);
  EXPECT_EQ(ex.results[1].status, 0);
  EXPECT_EQ(ex.results[1].data, (Bytes{0x55, 0xA5}));
}

TEST_F(W1Channel, NoStatusWithinTheDeadlineTimesOutOnThePlatformClock) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"nothing at all", {}},
      {"data but no status",
       {{0, status(1, CommandCode::Reset)}, {0, data(1, CommandCode::Touch, {0x55, 0xA5})}}},
      {"the last status a little too late",
       {{0, status(1, CommandCode::Reset)},
        {0, data(1, CommandCode::Touch, {0x55, 0xA5})},
        {2001, status(1, CommandCode::Touch)}}},
  };
  for (const Case& c : cases) {
    line.steps.assign(c.steps.begin(), c.steps.end());
    const std::uint64_t before = clock->sleptMs();
    Channel ch = channel();
    EXPECT_EQ(ch.masterCommands(kMaster, kResetAndTouch).failure, Failure::TimedOut) << c.what;
    EXPECT_EQ(clock->sleptMs() - before, 2000u) << c.what;
  }
  // Just in time.
  line.steps = {{0, status(1, CommandCode::Reset)},
                {1000, data(1, CommandCode::Touch, {0x55, 0xA5})},
                {999, status(1, CommandCode::Touch)}};
  Channel ch = channel();
  EXPECT_EQ(ch.masterCommands(kMaster, kResetAndTouch).failure, Failure::None);
}

TEST_F(W1Channel, LostRepliesDrainTheSocket) {
  Channel ch = channel();
  line.steps.push_back({0, status(1, CommandCode::Reset)});
  line.steps.push_back({0, ENOBUFS});
  line.steps.push_back({0, status(1, CommandCode::Touch)});  // queued behind the overflow
  const Exchange ex = ch.masterCommands(kMaster, kResetAndTouch);
  EXPECT_EQ(ex.failure, Failure::RepliesLost);
  EXPECT_TRUE(line.steps.empty()) << "drained";
  EXPECT_EQ(clock->sleptMs(), 0u) << "draining does not wait";

  answerResetAndTouch(2);
  EXPECT_EQ(ch.masterCommands(kMaster, kResetAndTouch).failure, Failure::None);
}

TEST_F(W1Channel, ErrorsForTheWholeMessage) {
  struct Case {
    std::uint8_t error;
    Failure failure;
  };
  for (const Case c : {Case{ENODEV, Failure::NoSuchMaster}, Case{EPROTO, Failure::Refused},
                       Case{E2BIG, Failure::Refused}}) {
    line.steps = {{0, reply(1, 0, c.error, {})}};
    Channel ch = channel();
    const Exchange ex = ch.masterCommands(kMaster, kResetAndTouch);
    EXPECT_EQ(ex.failure, c.failure) << int{c.error};
    EXPECT_EQ(ex.error, c.error);
  }
}

TEST_F(W1Channel, RepliesThatDoNotFitTheRequest) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a TOUCH reading back fewer bytes than it sent",
       {{0, status(1, CommandCode::Reset)},
        {0, data(1, CommandCode::Touch, {0x55})},
        {0, status(1, CommandCode::Touch)}}},
      {"a TOUCH without its data",
       {{0, status(1, CommandCode::Reset)}, {0, status(1, CommandCode::Touch)}}},
      {"a status of another command", {{0, status(1, CommandCode::Search)}}},
      {"data of another command",
       {{0, status(1, CommandCode::Reset)}, {0, data(1, CommandCode::Read, {0x55, 0xA5})}}},
      {"a status with data", {{0, reply(1, 0, 0, commandBytes(CommandCode::Reset, {1}))}}},
      {"two commands in one status reply",
       {{0, status(1, CommandCode::Reset)},
        {0, data(1, CommandCode::Touch, {0x55, 0xA5})},
        {0, reply(1, 0, 0, kTwoCommandHeaders)}}},
      {"a reply of another message type",
       {{0, reply(1, 0, 0, commandBytes(CommandCode::Reset), 5)}}},
  };
  for (const Case& c : cases) {
    line.steps.assign(c.steps.begin(), c.steps.end());
    Channel ch = channel();
    EXPECT_EQ(ch.masterCommands(kMaster, kResetAndTouch).failure, Failure::Unexpected) << c.what;
  }
}

TEST_F(W1Channel, MalformedDatagramsAreSkipped) {
  Channel ch = channel();
  line.steps.push_back({0, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}});
  line.steps.push_back({0, EMSGSIZE});
  answerResetAndTouch(1);
  EXPECT_EQ(ch.masterCommands(kMaster, kResetAndTouch).failure, Failure::None);
}

TEST_F(W1Channel, SocketErrors) {
  line.sendError = ECONNREFUSED;
  Channel ch = channel();
  const Exchange ex = ch.masterCommands(kMaster, kResetAndTouch);
  EXPECT_EQ(ex.failure, Failure::SocketError);
  EXPECT_EQ(ex.error, ECONNREFUSED);
  EXPECT_EQ(line.receives, 0);
  line.sendError = 0;
  line.steps = {{0, EIO}};
  EXPECT_EQ(ch.masterCommands(kMaster, kResetAndTouch).error, EIO);
}

TEST_F(W1Channel, ListMasters) {
  const std::uint8_t list = static_cast<std::uint8_t>(MessageType::ListMasters);
  Channel ch = channel();
  line.steps = {{0, reply(7, 8, 0, encodeMasterIds(std::vector<std::uint32_t>{9}), list)},
                {0, reply(1, 2, 0, encodeMasterIds(std::vector<std::uint32_t>{1, 4}), list)}};
  const MasterList masters = ch.listMasters();
  EXPECT_EQ(masters.failure, Failure::None);
  EXPECT_EQ(masters.ids, (std::vector<std::uint32_t>{1, 4}));
  EXPECT_EQ(line.sent, std::vector<Bytes>{listMastersRequest(1)});

  EXPECT_EQ(ch.listMasters().failure, Failure::TimedOut);
  EXPECT_EQ(clock->sleptMs(), 2000u);
  line.steps = {{0, reply(3, 4, 0, Bytes{1, 0, 0}, list)}};
  EXPECT_EQ(ch.listMasters().failure, Failure::Unexpected);
}

}  // namespace
}  // namespace qtm614::w1netlink
