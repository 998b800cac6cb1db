#pragma once
// The simulated adapter: bus-master primitives straight onto a simulated network's line. It takes
// no bus time; everything time-dependent in the chips follows the installed clock.

#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/bus_master.h"

namespace qtm614::tmex::simulated {

class SimulatedBusMaster : public BusMaster {
 public:
  explicit SimulatedBusMaster(SimulatedNetwork& network) : net_(network) {}

  Outcome detect() override;
  ResetResult reset() override;
  BitAnswer touchBit(bool bit, bool strongPullUpAfter) override;
  ByteAnswer touchByte(std::uint8_t byte, bool strongPullUpAfter) override;
  Outcome strongPullUpNow() override;
  Outcome endStrongPullUp() override;
  Outcome breakNow() override;
  bool vanished() const override { return net_.adapterSilent; }

 private:
  SimulatedNetwork& net_;
};

}  // namespace qtm614::tmex::simulated
