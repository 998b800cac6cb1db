/*
 * Decides whether the kernel's w1 netlink interface can be used, and opens it. connectToKernel
 * checks the kernel release, then the connector table, then opens a socket and asks for the list
 * of masters, stopping at the first step that fails. A refusal has no channel but a cause and a
 * reason; success hands over the open channel with the master ids.
 */
#include "platform/tmex/adapters/w1netlink/kernel_connection.h"

#include <cerrno>
#include <cstring>

namespace qtm614::w1netlink {
namespace {

constexpr const char* kKernelOptions = "CONFIG_W1, CONFIG_CONNECTOR and CONFIG_W1_CON";

std::string describe(int error) {
  return std::string(std::strerror(error)) + " (" + errnoName(error) + ")";
}

KernelConnection refused(std::string cause, std::string reason) {
  return KernelConnection{nullptr, {}, std::move(cause), std::move(reason)};
}

}  // namespace

KernelConnection connectToKernel(W1System& system) {
  const std::string release = system.kernelRelease();
  // Only a release that parses and is too old is refused. One that cannot be parsed goes on, and
  // the steps below decide.
  if (const auto version = kernelVersion(release); version && *version < kFirstKernel) {
    return refused("w1netlink.kernel",
                   "the kernel is Linux " + release +
                       "; the w1 netlink interface needs 3.16 or later (older kernels broadcast "
                       "their replies in another scheme)");
  }
  const TextRead table = system.connectorTable();
  if (!table.text) {
    return refused("w1netlink.connector",
                   "cannot read /proc/net/connector: " + describe(table.error) +
                       "; the kernel needs " + kKernelOptions);
  }
  if (!connectorTableListsW1(*table.text)) {
    return refused("w1netlink.connector",
                   "the kernel's 1-Wire driver is not loaded: `sudo modprobe wire` loads it (the "
                   "kernel offers no w1 netlink interface: /proc/net/connector has no \"w1 3:1\" "
                   "line; the kernel needs " +
                       std::string(kKernelOptions) + ")");
  }
  TransportOpening opened = system.openTransport();
  if (!opened.transport) {
    std::string reason = "cannot open a NETLINK_CONNECTOR socket: " + describe(opened.error);
    // socket() gives this errno when the kernel has no such netlink protocol registered.
    if (opened.error == EPROTONOSUPPORT) reason += "; the kernel needs CONFIG_CONNECTOR";
    return refused("w1netlink.socket", reason);
  }
  // The channel takes over the transport. The same channel is returned on success, so its sequence
  // numbers carry on after this request; on a refusal it is destroyed here along with the
  // transport.
  auto channel = std::make_unique<Channel>(std::move(opened.transport));
  MasterList list = channel->listMasters();
  switch (list.failure) {
    case Failure::None:
      // An empty list of masters is not refused here; the caller has to handle it.
      return KernelConnection{std::move(channel), std::move(list.ids), {}, {}};
    case Failure::TimedOut:
      // The 2 s is only text. The wait itself is kRequestDeadline in the channel, so the two have
      // to change together.
      return refused("w1netlink.list",
                     "the kernel did not answer W1_LIST_MASTERS within 2 s (is the module wire "
                     "loaded? the kernel needs " +
                         std::string(kKernelOptions) + ")");
    case Failure::SocketError:
      return refused("w1netlink.list",
                     "cannot talk to the kernel's w1 netlink interface: " + describe(list.error));
    case Failure::RepliesLost:
      return refused("w1netlink.list", "the kernel's answer to W1_LIST_MASTERS was lost (ENOBUFS)");
    // Here list.error is the status from the kernel's reply. listMasters does not itself return
    // NoSuchMaster, which comes from masterCommands; it is listed to cover the enum.
    case Failure::Refused:
    case Failure::NoSuchMaster:
      return refused("w1netlink.list",
                     "the kernel refused W1_LIST_MASTERS: " + describe(list.error));
    // Has no errno to describe, so it falls out to the general refusal below.
    case Failure::Unexpected:
      break;
  }
  return refused("w1netlink.list", "the kernel's answer to W1_LIST_MASTERS has a wrong shape");
}

}  // namespace qtm614::w1netlink
