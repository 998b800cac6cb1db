/*
 * Bus-master calls answered from a SimulatedNetwork held by reference. Each primitive that drives
 * the line first asks whether the adapter still answers; if not, it reports AdapterFailure and
 * leaves the line and its chips untouched. Otherwise the call goes to the network's bus and the
 * result is translated into the driver's own types.
 */
#include "platform/tmex/adapters/simulated/simulated_bus_master.h"

#include "platform/tmex/adapters/simulated/simulated_port.h"

namespace qtm614::tmex::simulated {

Outcome SimulatedBusMaster::detect() {
  return net_.adapterSilent ? Outcome::AdapterFailure : Outcome::Ok;
}

ResetResult SimulatedBusMaster::reset() {
  if (!adapterAnswersReset(net_)) return ResetResult::AdapterFailure;
  // NoPresence leaves the switch and shares the final return, so the function has an answer on
  // every path.
  switch (net_.bus.reset()) {
    case devices::BusReset::Presence:
      return ResetResult::Presence;
    case devices::BusReset::Short:
      return ResetResult::Short;
    case devices::BusReset::NoPresence:
      break;
  }
  return ResetResult::NoPresence;
}

BitAnswer SimulatedBusMaster::touchBit(bool bit, bool strongPullUpAfter) {
  // The value beside a failure is 1, what an idle 1-Wire line reads; touchByte gives 0xFF, eight
  // such bits, for the same reason.
  if (net_.adapterSilent) return BitAnswer{Outcome::AdapterFailure, true};
  const devices::BusBit b = net_.bus.slot(bit, strongPullUpAfter);
  return BitAnswer{b.shorted ? Outcome::Short : Outcome::Ok, b.value};
}

ByteAnswer SimulatedBusMaster::touchByte(std::uint8_t byte, bool strongPullUpAfter) {
  if (net_.adapterSilent) return ByteAnswer{Outcome::AdapterFailure, 0xFF};
  const devices::BusByte b = net_.bus.touchByte(byte, strongPullUpAfter);
  return ByteAnswer{b.shorted ? Outcome::Short : Outcome::Ok, b.value};
}

Outcome SimulatedBusMaster::strongPullUpNow() {
  if (net_.adapterSilent) return Outcome::AdapterFailure;
  net_.bus.strongPullUpNow();
  return Outcome::Ok;
}

Outcome SimulatedBusMaster::endStrongPullUp() {
  if (net_.adapterSilent) return Outcome::AdapterFailure;
  net_.bus.normalLevel();
  return Outcome::Ok;
}

Outcome SimulatedBusMaster::breakNow() {
  if (net_.adapterSilent) return Outcome::AdapterFailure;
  net_.bus.holdLow();
  return Outcome::Ok;
}

BusMasterOpening openSimulatedBusMaster(const PortRequest& request) {
  SimulatedNetwork* net = simulatedNetwork(request.portNum);
  if (net == nullptr) return BusMasterOpening{nullptr, 0};
  // The master only borrows the network, so chip and adapter state outlives it and the next master
  // on this port continues from there.
  return BusMasterOpening{std::make_unique<SimulatedBusMaster>(*net), 0};
}

}  // namespace qtm614::tmex::simulated
