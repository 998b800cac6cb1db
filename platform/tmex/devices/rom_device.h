#pragma once
// The ROM layer every simulated chip shares: Read ROM, Match ROM, Skip ROM, Search ROM and Alarm
// Search, bit by bit. Once a ROM command has selected the chip, the slots go to the chip's
// function layer.

#include "platform/tmex/devices/one_wire_device.h"

namespace qtm614::tmex::devices {

inline constexpr std::uint8_t kReadRom = 0x33;
inline constexpr std::uint8_t kMatchRomCommand = 0x55;
inline constexpr std::uint8_t kSkipRom = 0xCC;
inline constexpr std::uint8_t kSearchRomCommand = 0xF0;
inline constexpr std::uint8_t kAlarmSearchCommand = 0xEC;

class RomDevice : public OneWireDevice {
 public:
  RomId rom() const override { return rom_; }
  bool reset() override;
  Line slot(bool masterBit, bool strongPullUpAfter) override;

 protected:
  RomDevice(RomId rom, Faults faults) : rom_(rom), faults_(faults) {}

  // The chip is selected: the slots that follow are function-command traffic.
  virtual void functionStart() = 0;
  virtual Line functionSlot(bool masterBit, bool strongPullUpAfter) = 0;
  // A reset arrived (before the presence pulse is decided).
  virtual void resetSeen() {}
  // Whether the chip answers Alarm Search.
  virtual bool alarming() = 0;

  const Faults& faults() const { return faults_; }

 private:
  enum class State : std::uint8_t { Idle, RomCommand, ReadRom, MatchRom, Search, Function };

  bool romBit(int n) const { return ((rom_ >> n) & 1U) != 0; }
  void romCommand(std::uint8_t command);

  RomId rom_;
  Faults faults_;
  State state_ = State::Idle;
  bool away_ = false;
  int bit_ = 0;          // bit index within the current command or ROM
  int searchPhase_ = 0;  // 0 send the bit, 1 send its complement, 2 read the direction
  std::uint8_t command_ = 0;
  std::uint64_t resets_ = 0;
};

}  // namespace qtm614::tmex::devices
