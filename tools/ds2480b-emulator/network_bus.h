#pragma once
// The emulator's bus: the line of one of the library's simulated networks with its chips. Where
// the network's adapter is meant to die (network 8), the emulated adapter falls silent by the same
// rule as the simulated one (simulated::adapterAnswersReset).

#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "tools/ds2480b-emulator/emulated_bus.h"

namespace qtm614::emulator {

class NetworkBus : public EmulatedBus {
 public:
  explicit NetworkBus(tmex::simulated::SimulatedNetwork& network) : net_(network) {}

  ResetOutcome reset() override;
  bool touchBit(bool value, bool strongPullUpAfter) override;
  void strongPullUpStarted() override;
  void strongPullUpEnded() override;
  bool adapterSilent() const override { return net_.adapterSilent; }

  tmex::simulated::SimulatedNetwork& network() { return net_; }

 private:
  tmex::simulated::SimulatedNetwork& net_;
};

}  // namespace qtm614::emulator
