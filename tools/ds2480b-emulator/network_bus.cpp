#include "tools/ds2480b-emulator/network_bus.h"

namespace qtm614::emulator {

ResetOutcome NetworkBus::reset() {
  // Unanswered: the emulator sees adapterSilent() and drops this answer and every later one.
  if (!tmex::simulated::adapterAnswersReset(net_)) return ResetOutcome::NoPresence;
  switch (net_.bus.reset()) {
    case tmex::devices::BusReset::Presence:
      return ResetOutcome::Presence;
    case tmex::devices::BusReset::Short:
      return ResetOutcome::Shorted;
    case tmex::devices::BusReset::NoPresence:
      break;
  }
  return ResetOutcome::NoPresence;
}

bool NetworkBus::touchBit(bool value, bool strongPullUpAfter) {
  // A shorted line reads 0, which is all a DS2480B can see of it during a slot.
  const tmex::devices::BusBit bit = net_.bus.slot(value, strongPullUpAfter);
  return bit.value && !bit.shorted;
}

void NetworkBus::strongPullUpStarted() { net_.bus.strongPullUpNow(); }

void NetworkBus::strongPullUpEnded() { net_.bus.normalLevel(); }

}  // namespace qtm614::emulator
