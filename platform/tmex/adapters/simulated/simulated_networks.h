#pragma once
// The built-in simulated networks of port type 0, one per port number 1-10. See
// platform/tmex/README.md for what each one shows.

#include <cstdint>
#include <memory>

#include "platform/tmex/devices/simulated_bus.h"
#include "platform/tmex/rom_id.h"

namespace qtm614::tmex::simulated {

inline constexpr std::int16_t kFirstNetwork = 1;
inline constexpr std::int16_t kLastNetwork = 10;

// ROM IDs, as 64-bit values (romToHex gives the chip ID text, e.g. "B1017A3C12646128").
inline constexpr RomId kPort1Chip = 0xB1017A3C12646128ULL;
inline constexpr RomId kNetwork2ChipA = 0x0F0000A4C19E3128ULL;  // DS18B20
inline constexpr RomId kNetwork2ChipB = 0xA10000A4C1D70228ULL;  // DS18B20
inline constexpr RomId kNetwork2ChipC = 0xEC000803B54E1710ULL;  // DS18S20
inline constexpr RomId kParasiteChip = 0x8000000B77F5A328ULL;   // network 6

// Network 10: ten externally powered DS18B20s, serial numbers 0A0001h to 0A000Ah.
inline constexpr int kNetwork10Chips = 10;
constexpr RomId network10Chip(int k) {
  return romWithCrc((static_cast<RomId>(0x0A0001 + k) << 8) | 0x28);
}

// Network 8's adapter stops answering at this reset (counted from the network's start).
inline constexpr std::uint64_t kSilentFromReset = 6;

// One network: the line with its chips and the state of the adapter in front of it.
struct SimulatedNetwork {
  devices::SimulatedBus bus;
  std::uint64_t adapterSilentFromReset = 0;  // 0: the adapter never fails
  std::uint64_t adapterResets = 0;
  bool adapterSilent = false;
};

// A fresh network as at program start; nullptr for a port number outside 1-10.
std::unique_ptr<SimulatedNetwork> buildNetwork(std::int16_t portNum);

// The library's own instance of a network (kept across sessions, as real chips are); nullptr
// outside 1-10.
SimulatedNetwork* simulatedNetwork(std::int16_t portNum);

// Every network back to its starting state. No session may be using one.
void resetSimulatedNetworks();

}  // namespace qtm614::tmex::simulated
