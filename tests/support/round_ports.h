#pragma once
// Port types for tests of rounds of readings: one whose every port number leads to a simulated
// network the test built itself (chips with faults of its choosing), and one that offers only
// the eight entry points, as the vendor's port types do (no round in one go, no scratchpad block).

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/tmex/adapters/simulated/simulated_bus_master.h"
#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/adapters/simulated/simulated_port.h"
#include "platform/tmex/composed_driver.h"
#include "platform/tmex/registry.h"
#include "platform/tmex/testing/forwarding_driver.h"

namespace qtm614::testing {

// Registered for the object's lifetime.
class OwnNetworkPortType {
 public:
  OwnNetworkPortType(std::int16_t portType, tmex::simulated::SimulatedNetwork& network)
      : portType_(portType) {
    tmex::registerBusMasterType(portType, [&network](const tmex::PortRequest&) {
      return tmex::BusMasterOpening{std::make_unique<tmex::simulated::SimulatedBusMaster>(network),
                                    0};
    });
  }
  ~OwnNetworkPortType() { tmex::unregisterPortType(portType_); }
  OwnNetworkPortType(const OwnNetworkPortType&) = delete;
  OwnNetworkPortType& operator=(const OwnNetworkPortType&) = delete;

 private:
  std::int16_t portType_;
};

// Forwards the entry points to a driver and offers nothing beyond them.
class EntryPointsOnly : public tmex::testing::ForwardingDriver {
 public:
  using ForwardingDriver::ForwardingDriver;
  std::int16_t convertAll(bool& pullUp) override { return PortDriver::convertAll(pullUp); }
  std::int16_t readScratchpad(tmex::RomId rom, std::array<std::uint8_t, 9>& pad) override {
    return PortDriver::readScratchpad(rom, pad);
  }
};

// Port numbers are those of the simulated networks, behind the entry points only.
class EntryPointsOnlyPortType {
 public:
  explicit EntryPointsOnlyPortType(std::int16_t portType) : portType_(portType) {
    tmex::registerPortType(portType, [](const tmex::PortRequest& request) {
      tmex::PortOpening opening =
          tmex::composedPortFactory(&tmex::simulated::openSimulatedBusMaster)(request);
      if (opening.driver)
        opening.driver = std::make_unique<EntryPointsOnly>(std::move(opening.driver));
      return opening;
    });
  }
  ~EntryPointsOnlyPortType() { tmex::unregisterPortType(portType_); }
  EntryPointsOnlyPortType(const EntryPointsOnlyPortType&) = delete;
  EntryPointsOnlyPortType& operator=(const EntryPointsOnlyPortType&) = delete;

 private:
  std::int16_t portType_;
};

}  // namespace qtm614::testing
