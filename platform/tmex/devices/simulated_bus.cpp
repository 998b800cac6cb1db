/*
 * Each reset, slot or level change is passed to all attached chips in turn, and their answers are
 * merged as a wired-AND. The level is kept between calls, and resets and slots go through
 * normalLevel() first, so chips hear that a pull-up or long low ended before they see new traffic.
 */
#include "platform/tmex/devices/simulated_bus.h"

#include <utility>

namespace qtm614::tmex::devices {

void SimulatedBus::attach(std::unique_ptr<OneWireDevice> device) {
  devices_.push_back(std::move(device));
}

OneWireDevice* SimulatedBus::find(RomId rom) const {
  for (const auto& d : devices_) {
    if (d->rom() == rom) return d.get();
  }
  return nullptr;
}

void SimulatedBus::normalLevel() {
  const Level was = level_;
  level_ = Level::Normal;
  if (was == Level::StrongPullUp) {
    for (const auto& d : devices_) d->strongPullUpEnded();
  } else if (was == Level::Low) {
    // The end of a long low is a reset pulse; nobody listens for the presence pulses.
    for (const auto& d : devices_) d->reset();
  }
}

void SimulatedBus::strongPullUpNow() {
  if (level_ == Level::Low) normalLevel();
  level_ = Level::StrongPullUp;
}

void SimulatedBus::holdLow() {
  if (level_ == Level::StrongPullUp) normalLevel();
  // A repeated call leaves chips alone that already know of the low.
  if (level_ == Level::Low) return;
  level_ = Level::Low;
  for (const auto& d : devices_) d->lineHeldLow();
}

BusReset SimulatedBus::reset() {
  normalLevel();
  bool presence = false;
  // The call stands left of || so that each chip gets the reset; the other way round, the first
  // presence would skip the rest.
  for (const auto& d : devices_) presence = d->reset() || presence;
  if (shorted_) return BusReset::Short;
  return presence ? BusReset::Presence : BusReset::NoPresence;
}

BusBit SimulatedBus::slot(bool masterBit, bool strongPullUpAfter) {
  normalLevel();
  bool line = masterBit;
  bool shorted = shorted_;
  for (const auto& d : devices_) {
    switch (d->slot(masterBit, strongPullUpAfter)) {
      case Line::Released:
        break;
      case Line::Low:
        line = false;
        break;
      case Line::Shorted:
        line = false;
        shorted = true;
        break;
    }
  }
  if (shorted) line = false;
  // A shorted line cannot be pulled up, so the level stays Normal.
  if (strongPullUpAfter && !shorted) level_ = Level::StrongPullUp;
  return BusBit{line, shorted};
}

BusByte SimulatedBus::touchByte(std::uint8_t byte, bool strongPullUpAfter) {
  BusByte result{0, false};
  for (int n = 0; n < 8; ++n) {
    // Bits go least significant first. Only bit 7 asks for the pull-up, since a following slot
    // would end it at once.
    const BusBit b = slot(((byte >> n) & 1U) != 0, strongPullUpAfter && n == 7);
    if (b.value) result.value = static_cast<std::uint8_t>(result.value | (1U << n));
    result.shorted = result.shorted || b.shorted;
  }
  return result;
}

}  // namespace qtm614::tmex::devices
