#pragma once
// A simulated 1-Wire line with its chips: wired-AND of everyone on it, the strong pull-up as
// explicit state, and an optional permanent short. Adapters (the simulated one, the DS2480B
// emulator) drive it with resets, slots and bytes.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/tmex/devices/one_wire_device.h"

namespace qtm614::tmex::devices {

enum class BusReset : std::uint8_t { Presence, NoPresence, Short };

struct BusBit {
  bool value = true;
  bool shorted = false;
};

struct BusByte {
  std::uint8_t value = 0xFF;
  bool shorted = false;
};

class SimulatedBus {
 public:
  void attach(std::unique_ptr<OneWireDevice> device);
  // The first device with that ROM, or nullptr.
  OneWireDevice* find(RomId rom) const;

  // A line shorted to ground from now on (or no longer).
  void setShorted(bool shorted) { shorted_ = shorted; }

  // Traffic ends a strong pull-up or a break first, as on a real line.
  BusReset reset();
  BusBit slot(bool masterBit, bool strongPullUpAfter);
  BusByte touchByte(std::uint8_t byte, bool strongPullUpAfter);

  void strongPullUpNow();
  void holdLow();      // a break, until normalLevel()
  void normalLevel();  // ends a strong pull-up or a break
  bool strongPullUpOn() const { return level_ == Level::StrongPullUp; }
  bool heldLow() const { return level_ == Level::Low; }

 private:
  enum class Level : std::uint8_t { Normal, StrongPullUp, Low };

  std::vector<std::unique_ptr<OneWireDevice>> devices_;
  bool shorted_ = false;
  Level level_ = Level::Normal;
};

}  // namespace qtm614::tmex::devices
