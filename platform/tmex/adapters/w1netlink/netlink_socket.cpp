// The real transport: a NETLINK_CONNECTOR socket. Waiting uses poll() with the time left; every
// call returns within its timeout.

#include <linux/netlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/tmex/adapters/w1netlink/w1_protocol.h"
#include "platform/tmex/adapters/w1netlink/w1_transport.h"

namespace qtm614::w1netlink {
namespace {

class NetlinkSocket : public Transport {
 public:
  explicit NetlinkSocket(int fd) : fd_(fd) {}
  ~NetlinkSocket() override { ::close(fd_); }
  NetlinkSocket(const NetlinkSocket&) = delete;
  NetlinkSocket& operator=(const NetlinkSocket&) = delete;

  int send(std::span<const std::uint8_t> datagram) override {
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;  // port id 0 and no groups: the kernel itself
    for (;;) {
      const ssize_t n = ::sendto(fd_, datagram.data(), datagram.size(), 0,
                                 reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel);
      if (n >= 0) return 0;
      if (errno != EINTR) return errno;
    }
  }

  Received receive(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
      if (ready < 0 && errno == EINTR) continue;  // a signal: wait for the time that is left
      if (ready < 0) return {errno, 0};
      if (ready == 0) return {ETIMEDOUT, 0};
      break;
    }
    for (;;) {
      const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return {errno == EAGAIN || errno == EWOULDBLOCK ? ETIMEDOUT : errno, 0};
      if (static_cast<std::size_t>(n) > buffer.size()) return {EMSGSIZE, 0};
      return {0, static_cast<std::size_t>(n)};
    }
  }

 private:
  int fd_;
};

}  // namespace

TransportOpening openNetlinkSocket() {
  const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, kNetlinkConnector);
  if (fd < 0) return {nullptr, errno};
  sockaddr_nl self{};
  self.nl_family = AF_NETLINK;  // port id chosen by the kernel, no multicast groups
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0) {
    const int error = errno;
    ::close(fd);
    return {nullptr, error};
  }
  return {std::make_unique<NetlinkSocket>(fd), 0};
}

}  // namespace qtm614::w1netlink
