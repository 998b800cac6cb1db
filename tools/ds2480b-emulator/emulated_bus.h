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
  // wire. Returns the level sampled. strongPullUpAfter: the strong pull-up follows the slot with
  // no gap (the only way a parasite-powered chip gets it in time).
  virtual bool touchBit(bool value, bool strongPullUpAfter) = 0;
  // A strong pull-up that starts on its own, not right after a slot.
  virtual void strongPullUpStarted() = 0;
  // Whatever strong pull-up was on has ended.
  virtual void strongPullUpEnded() = 0;
  // True once the adapter in front of this bus has died: from then on it answers nothing.
  virtual bool adapterSilent() const { return false; }
};

}  // namespace qtm614::emulator
