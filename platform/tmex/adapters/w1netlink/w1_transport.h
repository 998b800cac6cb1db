#pragma once
// The datagram link to the kernel's w1 netlink interface. The port type speaks through this
// interface only, so that tests put a model of the kernel behind it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace qtm614::w1netlink {

struct Received {
  int error = 0;         // 0, ETIMEDOUT (nothing came in time), ENOBUFS (replies were lost), ...
  std::size_t size = 0;  // bytes of the datagram, when error is 0
};

class Transport {
 public:
  virtual ~Transport() = default;
  // Sends one datagram to the kernel: 0, or the errno of the failure.
  virtual int send(std::span<const std::uint8_t> datagram) = 0;
  // The next datagram from the kernel, waiting at most `timeout`. A datagram larger than the
  // buffer is dropped and reported as EMSGSIZE.
  virtual Received receive(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) = 0;
};

struct TransportOpening {
  std::unique_ptr<Transport> transport;
  int error = 0;  // the errno when there is no transport
};

// A NETLINK_CONNECTOR datagram socket bound to no multicast group: replies to our own requests
// come to it, the kernel's w1 events never do.
TransportOpening openNetlinkSocket();

}  // namespace qtm614::w1netlink
