/*
 * Builds the simulated networks and keeps one shared instance of each. buildNetwork puts together
 * a new network from chip setups, faults and adapter settings, and the caller owns it.
 * simulatedNetwork instead builds on first request, stores the result under its port number and
 * lends out a pointer. resetSimulatedNetworks empties that store, so the following request builds
 * afresh.
 */
#include "platform/tmex/adapters/simulated/simulated_networks.h"

#include <array>

#include "platform/tmex/devices/ds18b20.h"
#include "platform/tmex/devices/ds18s20.h"

namespace qtm614::tmex::simulated {
namespace {

using devices::Ds18b20;
using devices::Ds18s20;
using devices::Faults;
using devices::ThermometerSetup;

// In microseconds: 60 s times 1,000,000.
constexpr std::int64_t kMinute = 60'000'000;

// The port-1 chip: externally powered, 12 bits, about 21 degrees drifting by 0.75 up and down.
ThermometerSetup port1Chip(Faults faults = {}) {
  ThermometerSetup s;
  s.rom = kPort1Chip;
  // Temperatures are in sixteenths of a degree: 21 * 16 = 336 is 21 degrees and 12 is 0.75.
  s.profile = {21 * 16, 12, 20 * kMinute, 0};
  s.faults = faults;
  return s;
}

// Base in sixteenths of a degree, with a drift of 8/16, half a degree. The phase, in microseconds,
// keeps chips on one network from drifting in step.
ThermometerSetup chip(RomId rom, std::int32_t baseSixteenths, std::int64_t phase) {
  ThermometerSetup s;
  s.rom = rom;
  s.profile = {baseSixteenths, 8, 30 * kMinute, phase};
  return s;
}

}  // namespace

std::unique_ptr<SimulatedNetwork> buildNetwork(std::int16_t portNum) {
  // Refused before anything is allocated, so the switch below sees only 1 to 10.
  if (portNum < kFirstNetwork || portNum > kLastNetwork) return nullptr;
  auto net = std::make_unique<SimulatedNetwork>();
  devices::SimulatedBus& bus = net->bus;
  switch (portNum) {
    case 1:
      bus.attach(std::make_unique<Ds18b20>(port1Chip()));
      break;
    case 2:
      // 19 * 16 + 8 = 312 sixteenths, which is 19.5 degrees.
      bus.attach(std::make_unique<Ds18b20>(chip(kNetwork2ChipA, 19 * 16 + 8, 0)));
      bus.attach(std::make_unique<Ds18b20>(chip(kNetwork2ChipB, 23 * 16, 7 * kMinute)));
      bus.attach(std::make_unique<Ds18s20>(chip(kNetwork2ChipC, 25 * 16, 13 * kMinute)));
      break;
    // No chip is attached: a working adapter on an empty line.
    case 3:
      break;
    case 4:
      bus.attach(std::make_unique<Ds18b20>(port1Chip(Faults{0, true, 0})));
      break;
    case 5:
      bus.attach(std::make_unique<Ds18b20>(port1Chip(Faults{0, false, 3})));
      break;
    case 6: {
      ThermometerSetup s = chip(kParasiteChip, 22 * 16, 0);
      s.parasite = true;
      bus.attach(std::make_unique<Ds18b20>(s));
      break;
    }
    case 7:
      bus.attach(std::make_unique<Ds18b20>(port1Chip(Faults{5, false, 0})));
      break;
    case 8:
      bus.attach(std::make_unique<Ds18b20>(port1Chip()));
      // The other networks leave this at 0, which means the adapter never fails.
      net->adapterSilentFromReset = kSilentFromReset;
      break;
    case 9:
      bus.attach(std::make_unique<Ds18b20>(port1Chip()));
      bus.setShorted(true);
      break;
    case 10:
      // 18.0, 18.5, ... 22.5 degrees, each drifting by half a degree.
      for (int k = 0; k < kNetwork10Chips; ++k) {
        // For k = 3 the base is 288 + 24 = 312 sixteenths, 19.5 degrees, with a phase of 3
        // minutes.
        bus.attach(std::make_unique<Ds18b20>(chip(network10Chip(k), 18 * 16 + 8 * k, k * kMinute)));
      }
      break;
    default:
      break;
  }
  return net;
}

namespace {

// One element more than there are networks, so a port number is the index itself; element 0 stays
// null.
std::array<std::unique_ptr<SimulatedNetwork>, kLastNetwork + 1>& store() {
  static std::array<std::unique_ptr<SimulatedNetwork>, kLastNetwork + 1> networks;
  return networks;
}

}  // namespace

SimulatedNetwork* simulatedNetwork(std::int16_t portNum) {
  if (portNum < kFirstNetwork || portNum > kLastNetwork) return nullptr;
  auto& slot = store()[static_cast<std::size_t>(portNum)];
  if (!slot) slot = buildNetwork(portNum);
  return slot.get();
}

void resetSimulatedNetworks() {
  // This destroys the networks, so pointers from simulatedNetwork and bus masters built on them
  // dangle afterwards.
  for (auto& slot : store()) slot.reset();
}

}  // namespace qtm614::tmex::simulated
