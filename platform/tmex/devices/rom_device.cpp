/*
 * Runs the ROM layer of a simulated slave as a state machine fed one slot at a time. A reset
 * starts the collection of a command byte, romCommand() picks the state that follows, and a chip
 * that is still selected ends in State::Function, where functionSlot() takes over the slots. A
 * chip that drops out goes to Idle and leaves the line alone until a reset it answers.
 */
#include "platform/tmex/devices/rom_device.h"

namespace qtm614::tmex::devices {
namespace {

Line send(bool bit) { return bit ? Line::Released : Line::Low; }

}  // namespace

bool RomDevice::reset() {
  ++resets_;
  resetSeen();
  // With N = 3, resets 3, 6 and 9 go unanswered. Testing N > 0 first also avoids a remainder by
  // zero.
  away_ = faults_.missEveryNthReset > 0 &&
          resets_ % static_cast<std::uint64_t>(faults_.missEveryNthReset) == 0;
  if (away_) {
    state_ = State::Idle;
    return false;
  }
  state_ = State::RomCommand;
  bit_ = 0;
  command_ = 0;
  return true;
}

void RomDevice::romCommand(std::uint8_t command) {
  bit_ = 0;
  searchPhase_ = 0;
  switch (command) {
    case kReadRom:
      state_ = State::ReadRom;
      break;
    case kMatchRomCommand:
      state_ = State::MatchRom;
      break;
    case kSkipRom:
      state_ = State::Function;
      functionStart();
      break;
    case kSearchRomCommand:
      state_ = State::Search;
      break;
    case kAlarmSearchCommand:
      state_ = alarming() ? State::Search : State::Idle;
      break;
    default:
      state_ = State::Idle;  // a command this chip does not know: wait for the next reset
      break;
  }
}

Line RomDevice::slot(bool masterBit, bool strongPullUpAfter) {
  switch (state_) {
    case State::Idle:
      return Line::Released;
    case State::RomCommand:
      // Bits arrive least significant first and are only ever set, which is why reset() must zero
      // command_.
      if (masterBit) command_ = static_cast<std::uint8_t>(command_ | (1U << bit_));
      if (++bit_ == 8) romCommand(command_);
      return Line::Released;
    case State::ReadRom: {
      const Line line = send(romBit(bit_));
      if (++bit_ == 64) {
        state_ = State::Function;
        functionStart();
      }
      return line;
    }
    case State::MatchRom:
      // The first differing bit deselects the chip, so after 64 bits just the addressed one is
      // left.
      if (masterBit != romBit(bit_)) {
        state_ = State::Idle;
      } else if (++bit_ == 64) {
        state_ = State::Function;
        functionStart();
      }
      return Line::Released;
    case State::Search: {
      const bool mine = romBit(bit_);
      // Each ROM bit takes three slots: the chip sends the bit, then its complement, then listens
      // to the master's direction. Chips that differ both pull low once, so the master reads 0
      // twice.
      if (searchPhase_ == 0) {
        searchPhase_ = 1;
        return send(mine);
      }
      if (searchPhase_ == 1) {
        searchPhase_ = 2;
        return send(!mine);
      }
      searchPhase_ = 0;
      if (masterBit != mine) {
        state_ = State::Idle;
      } else if (++bit_ == 64) {
        state_ = State::Function;
        functionStart();
      }
      return Line::Released;
    }
    case State::Function:
      if (faults_.shortDuringFunctionCommands) return Line::Shorted;
      return functionSlot(masterBit, strongPullUpAfter);
  }
  return Line::Released;
}

}  // namespace qtm614::tmex::devices
