#pragma once
// Port types for tests of rounds of readings: one whose every port number leads to a simulated
// network the test built itself (chips with faults of its choosing), and one that offers only
// the eight entry points, as the vendor's port types do (no round in one go, no scratchpad block).

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/tmex/adapters/simulated/simulated_bus_master.h"
#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/adapters/simulated/simulated_port.h"
#include "platform/tmex/composed_driver.h"
#include "platform/tmex/registry.h"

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
class EntryPointsOnly : public tmex::PortDriver {
 public:
  explicit EntryPointsOnly(std::unique_ptr<tmex::PortDriver> inner) : inner_(std::move(inner)) {}
  std::int16_t setup() override { return inner_->setup(); }
  std::int16_t rom(std::int16_t* romBuffer) override { return inner_->rom(romBuffer); }
  std::int16_t strongAccess() override { return inner_->strongAccess(); }
  std::int16_t access() override { return inner_->access(); }
  std::int16_t touchByte(std::int16_t byte) override { return inner_->touchByte(byte); }
  std::int16_t oneWireLevel(std::int16_t operation, std::int16_t level,
                            std::int16_t prime) override {
    return inner_->oneWireLevel(operation, level, prime);
  }
  std::int16_t endSession() override { return inner_->endSession(); }
  tmex::SearchOutcome search(bool alarmOnly) override { return inner_->search(alarmOnly); }

 private:
  std::unique_ptr<tmex::PortDriver> inner_;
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
