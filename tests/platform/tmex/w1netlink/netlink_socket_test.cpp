// The real NETLINK_CONNECTOR socket on this machine's kernel, without waiting: it opens, a request
// goes out, and a receive with no time left comes back at once.

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/tmex/adapters/w1netlink/w1_protocol.h"
#include "platform/tmex/adapters/w1netlink/w1_system.h"
#include "platform/tmex/adapters/w1netlink/w1_transport.h"

namespace qtm614::w1netlink {
namespace {

TEST(NetlinkSocket, TalksToThisMachinesKernel) {
  TransportOpening opened = openNetlinkSocket();
  if (!opened.transport) {
    GTEST_SKIP() << "no netlink connector socket here: " << errnoName(opened.error);
  }
  std::ifstream table("/proc/net/connector");
  std::stringstream text;
  text << table.rdbuf();
  const bool w1 = connectorTableListsW1(text.str());

  const int sent = opened.transport->send(listMastersRequest(1));
  EXPECT_TRUE(sent == 0 || sent == ECONNREFUSED || sent == EPERM) << errnoName(sent);
  std::vector<std::uint8_t> buffer(kMaxReplyDatagram);
  const Received r = opened.transport->receive(buffer, std::chrono::milliseconds(0));
  if (!w1) {
    EXPECT_EQ(r.error, ETIMEDOUT) << "no w1 connector: nobody answers";
  } else if (r.error == 0) {
    EXPECT_TRUE(decodeDatagram(std::span<const std::uint8_t>(buffer.data(), r.size)));
  }
}

}  // namespace
}  // namespace qtm614::w1netlink
