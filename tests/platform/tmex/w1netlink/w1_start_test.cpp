// Starting a session on port type 20: every reason the kernel's interface cannot be used answers
// 0, with the reason for the user naming the kernel options, the version or the errno. No call
// waits longer than the deadline.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "platform/tmex/adapters/w1netlink/w1_channel.h"
#include "platform/tmex/adapters/w1netlink/w1netlink_descriptor.h"
#include "platform/tmex/registry.h"
#include "tests/platform/tmex/w1netlink/w1_fixture.h"

namespace qtm614::w1netlink::testing {
namespace {

class W1Start : public W1Test {};

TEST_F(W1Start, ASessionOnAListedMaster) {
  network(1);
  network(2);
  // The port number is the w1 bus master id, so port 2 must end up on the second of the two
  // networks added above.
  const std::int32_t h = TMExtendedStartSession(2, tmex::kW1NetlinkPortType, nullptr);
  EXPECT_GT(h, 0);
  EXPECT_TRUE(diagnostics.empty());
  // Starting costs exactly one request. The handle is given only after the master list has come
  // back, which is how an id that is not listed can be refused.
  ASSERT_EQ(model.requests().size(), 1u);
  EXPECT_EQ(model.requests()[0].type, static_cast<std::uint8_t>(MessageType::ListMasters));
  EXPECT_EQ(model.requests()[0].seq, 1u);
  EXPECT_EQ(model.requests()[0].ack, 0u);
  EXPECT_EQ(model.requests()[0].flags, 0u);
  EXPECT_EQ(TMSetup(h), 1);
  EXPECT_EQ(model.requests()[1].seq, 2u) << "the session goes on with the start's socket";
  EXPECT_EQ(model.requests()[1].master, 2u);
}

TEST_F(W1Start, RefusalsAndTheirReasons) {
  // arrange spoils one thing in a healthy model with masters 1 and 2. waitedMs is the time the
  // start may sleep before it gives up: 0 wherever the failure is known at once, and the full 2000
  // only where the kernel stays silent. A lost reply is reported as ENOBUFS, so it costs no wait
  // either.
  struct Case {
    const char* what;
    std::function<void(W1KernelModel&)> arrange;
    std::int16_t port;
    std::string reason;
    std::uint64_t waitedMs;
  };
  const Case cases[] = {
      {"an old kernel", [](W1KernelModel& m) { m.release = "3.15.2"; }, 1,
       "the kernel is Linux 3.15.2; the w1 netlink interface needs 3.16 or later (older kernels "
       "broadcast their replies in another scheme)",
       0},
      {"no w1 connector",
       [](W1KernelModel& m) {
         // The pair is the table's text and an errno. Here the table can be read but has no w1
         // line, so the reason suggests loading the driver.
         m.connectors = {"Name            ID\ncn_proc         1:1\n", 0};
       },
       1,
       "the kernel's 1-Wire driver is not loaded: `sudo modprobe wire` loads it (the kernel offers "
       "no w1 netlink interface: /proc/net/connector has no \"w1 3:1\" line; the kernel needs "
       "CONFIG_W1, CONFIG_CONNECTOR and CONFIG_W1_CON)",
       0},
      {"no connectors at all",
       [](W1KernelModel& m) {
         // With no text the errno counts instead, and the reason names it in place of the modprobe
         // advice.
         m.connectors = {std::nullopt, ENOENT};
       },
       1,
       "cannot read /proc/net/connector: No such file or directory (ENOENT); the kernel needs "
       "CONFIG_W1, CONFIG_CONNECTOR and CONFIG_W1_CON",
       0},
      {"no socket for this user", [](W1KernelModel& m) { m.socketError = EACCES; }, 1,
       "cannot open a NETLINK_CONNECTOR socket: Permission denied (EACCES)", 0},
      {"no connector in the kernel", [](W1KernelModel& m) { m.socketError = EPROTONOSUPPORT; }, 1,
       "cannot open a NETLINK_CONNECTOR socket: Protocol not supported (EPROTONOSUPPORT); the "
       "kernel needs CONFIG_CONNECTOR",
       0},
      {"sending not allowed", [](W1KernelModel& m) { m.sendError = EPERM; }, 1,
       "cannot talk to the kernel's w1 netlink interface: Operation not permitted (EPERM)", 0},
      {"sending refused", [](W1KernelModel& m) { m.sendError = ECONNREFUSED; }, 1,
       "cannot talk to the kernel's w1 netlink interface: Connection refused (ECONNREFUSED)", 0},
      {"no answer to the master list", [](W1KernelModel& m) { m.answersListMasters = false; }, 1,
       "the kernel did not answer W1_LIST_MASTERS within 2 s (is the module wire loaded? the "
       "kernel needs CONFIG_W1, CONFIG_CONNECTOR and CONFIG_W1_CON)",
       2000},
      {"the master list lost", [](W1KernelModel& m) { m.loseRepliesOfNextRequest(); }, 1,
       "the kernel's answer to W1_LIST_MASTERS was lost (ENOBUFS)", 0},
      {"a master id not listed", [](W1KernelModel&) {}, 5,
       "no w1 bus master 5: the kernel lists 1, 2", 0},
      {"port number 0", [](W1KernelModel&) {}, 0, "no w1 bus master 0: the kernel lists 1, 2", 0},
      {"a removed master", [](W1KernelModel& m) { m.removeMaster(2); }, 2,
       "no w1 bus master 2: the kernel lists 1", 0},
  };
  for (const Case& c : cases) {
    W1KernelModel kernel;  // each case on a kernel of its own
    auto one = tmex::simulated::buildNetwork(1);
    auto two = tmex::simulated::buildNetwork(2);
    kernel.addMaster(1, *one);
    kernel.addMaster(2, *two);
    c.arrange(kernel);
    // diagnostics belongs to the fixture and would keep the reasons of earlier cases. Once it is
    // cleared, the comparison below also proves that a refusal gives exactly one reason.
    diagnostics.clear();
    // The clock runs on through all the cases, so each wait is taken as a difference.
    const std::uint64_t before = clock_->sleptMs();
    EXPECT_EQ(TMExtendedStartSession(c.port, tmex::kW1NetlinkPortType, nullptr), 0) << c.what;
    EXPECT_EQ(diagnostics, std::vector<std::string>{c.reason}) << c.what;
    EXPECT_EQ(clock_->sleptMs() - before, c.waitedMs) << c.what;
    // Some refusals come after the socket was opened, such as the one for the unlisted master 5.
    // The start has to close it again, since no handle is returned through which the caller could.
    EXPECT_EQ(kernel.openTransports(), 0u) << c.what;
  }
}

TEST_F(W1Start, TheKernelsOwnSessionStartReportsWhyNot) {
  // This machine's kernel has no w1 subsystem: the real checks refuse, with a reason.
  W1System* model = &currentW1System();
  // Taking the model away makes the start use the real system. The model is put back straight
  // after the call, before a skip or a failed assertion can leave the test, so that it is current
  // again for the rest of the test and the fixture's teardown.
  installW1System(nullptr);
  diagnostics.clear();
  const std::int32_t h = TMExtendedStartSession(1, tmex::kW1NetlinkPortType, nullptr);
  installW1System(model);
  // A machine that does have bus master 1 opens a real session. It has to be ended here, and there
  // is then no refusal left to check.
  if (h > 0) {
    TMEndSession(h);
    GTEST_SKIP() << "this kernel has a w1 bus master 1";
  }
  EXPECT_EQ(h, 0);
  // The wording depends on the machine that runs the test, so only the presence of a single,
  // non-empty reason is checked.
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_FALSE(diagnostics[0].empty());
}

TEST_F(W1Start, TheDescriptor) {
  const tmex::AdapterDescriptor* d = tmex::findAdapter(20);
  ASSERT_NE(d, nullptr);
  // The addresses are compared: the registry must hand out the adapter's own descriptor, not a
  // copy of it.
  EXPECT_EQ(d, &w1netlinkAdapter());
  EXPECT_EQ(tmex::devicePathFor(20, 3), "/sys/bus/w1/devices/w1_bus_master3");
  // Port 0 stands for no master and has an empty path, whereas port 3 becomes the suffix of
  // w1_bus_master3.
  EXPECT_EQ(tmex::devicePathFor(20, 0), "");
  EXPECT_FALSE(d->takesDevicePath);
  ASSERT_NE(d->listPorts, nullptr);

  // The higher id is added first, so the expected {1, 4} shows that the listing is in ascending
  // order.
  network(4);
  network(1);
  const tmex::PortListing listing = d->listPorts();
  EXPECT_TRUE(listing.ok);
  EXPECT_EQ(listing.ports, (std::vector<std::int16_t>{1, 4}));
  // A silent kernel must give a failed listing with the same reason as a session start, not pass
  // for a machine without ports.
  model.answersListMasters = false;
  const tmex::PortListing silent = d->listPorts();
  EXPECT_FALSE(silent.ok);
  EXPECT_EQ(silent.reason,
            "the kernel did not answer W1_LIST_MASTERS within 2 s (is the module wire loaded? the "
            "kernel needs CONFIG_W1, CONFIG_CONNECTOR and CONFIG_W1_CON)");
}

TEST_F(W1Start, MalformedRequestsGetNoReply) {
  // The model holds to the kernel's rule, so that a malformed request of ours would show as a
  // time-out in these tests.
  network(1);
  TransportOpening opened = model.openTransport();
  ASSERT_TRUE(opened.transport);
  Channel channel(std::move(opened.transport));
  Bytes request = masterCommandRequest(1, 1, std::vector<Command>{reset()});
  // The netlink header begins with the message length. On a little-endian machine this is its low
  // byte, so the header now claims four bytes more than are sent.
  request[0] += 4;  // a netlink length past the end
  std::vector<std::uint8_t> buffer(kMaxReplyDatagram);
  {
    // A second transport sends the bad requests directly, because a Channel refuses an oversize
    // request itself and it would never reach the model.
    TransportOpening raw = model.openTransport();
    // send still returns 0, since the datagram itself was accepted. The drop shows only in the
    // missing reply, as ETIMEDOUT.
    ASSERT_EQ(raw.transport->send(request), 0);
    EXPECT_EQ(raw.transport->receive(buffer, std::chrono::milliseconds(2000)).error, ETIMEDOUT);
    // The two headers and the touch data together come to kMaxRequestData + 1 bytes, the smallest
    // size that is too large.
    const Bytes oversize = masterCommandRequest(
        2, 1,
        std::vector<Command>{
            touch(Bytes(kMaxRequestData - kMessageHeaderSize - kCommandHeaderSize + 1, 0xFF))});
    ASSERT_EQ(raw.transport->send(oversize), 0);
    EXPECT_EQ(raw.transport->receive(buffer, std::chrono::milliseconds(2000)).error, ETIMEDOUT);
  }
  EXPECT_EQ(model.droppedRequests(), 2u);
  // The channel was opened before the two bad requests, and its first exchange must work in spite
  // of them.
  EXPECT_EQ(channel.masterCommands(1, std::vector<Command>{reset()}).failure, Failure::None)
      << "a well-formed one is answered";
  expectedDrops = 2;
}

TEST_F(W1Start, TheLargestRequestIsAnsweredALargerOneRefusedAtOnce) {
  network(1);
  TransportOpening opened = model.openTransport();
  ASSERT_TRUE(opened.transport);
  Channel channel(std::move(opened.transport));
  // One message header and one command header come off the limit, so a single touch of this many
  // bytes fills the request exactly.
  const std::size_t most = kMaxRequestData - kMessageHeaderSize - kCommandHeaderSize;
  const Exchange fits = channel.masterCommands(1, std::vector<Command>{touch(Bytes(most, 0xFF))});
  ASSERT_EQ(fits.failure, Failure::None);
  // A touch reads back one byte for each byte written, so the reply carries the full length too.
  EXPECT_EQ(fits.results.at(0).data.size(), most);
  const std::int64_t start = steadyMicros();
  const Exchange over =
      channel.masterCommands(1, std::vector<Command>{touch(Bytes(most + 1, 0xFF))});
  EXPECT_EQ(over.failure, Failure::Refused);
  EXPECT_EQ(over.error, E2BIG);
  // The size is checked before anything is sent, so the clock must not move at all. A request that
  // was sent and dropped would have cost the whole deadline.
  EXPECT_EQ(steadyMicros(), start) << "no wait for a reply that would never come";
  EXPECT_EQ(model.droppedRequests(), 0u) << "it was not sent";
}

}  // namespace
}  // namespace qtm614::w1netlink::testing
