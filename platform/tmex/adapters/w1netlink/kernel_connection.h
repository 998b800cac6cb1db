#pragma once
// Reaching the kernel's w1 netlink interface: the checks a session start makes before it trusts
// the interface, and the list of masters. Each refusal carries the reason for the user, naming
// the kernel options, the kernel version or the errno.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/tmex/adapters/w1netlink/w1_channel.h"
#include "platform/tmex/adapters/w1netlink/w1_system.h"

namespace qtm614::w1netlink {

struct KernelConnection {
  std::unique_ptr<Channel> channel;  // null when refused
  std::vector<std::uint32_t> masters;
  std::string cause;   // a short key for the diagnostics, when refused
  std::string reason;  // one line for the user, when refused
};

// Kernel 3.16 or later, a w1 line in the connector table, a socket, and an answer to
// W1_LIST_MASTERS within the deadline.
KernelConnection connectToKernel(W1System& system);

}  // namespace qtm614::w1netlink
