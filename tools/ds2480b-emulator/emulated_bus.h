#pragma once
// The 1-Wire bus behind an emulated DS2480B: what the line driver does to the wire, slot by slot.

#include <cstdint>

namespace qtm614::emulator {

enum class ResetOutcome : std::uint8_t { Presence, AlarmingPresence, NoPresence, Shorted };

class EmulatedBus {
 public:
  virtual ~EmulatedBus() = default;
  virtual ResetOutcome reset() = 0;
  // One time slot: a 0 slot writes 0; a 1 slot writes 1 and reads what the chips leave on the
  // wire. Returns the level sampled.
  virtual bool touchBit(bool value) = 0;
  // The strong pull-up that feeds parasite-powered chips, on or off.
  virtual void setStrongPullUp(bool on) = 0;
};

}  // namespace qtm614::emulator
