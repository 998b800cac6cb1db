/*
 * Function traffic arrives one slot at a time: functionSlot() gathers the command byte, command()
 * sets the mode fn_, and that mode decides how later slots are answered. No timer runs: a
 * conversion or copy only notes its end time, and settle() completes it when a later call finds
 * that time reached.
 */
#include "platform/tmex/devices/thermometer_chip.h"

#include "platform/clock/clock.h"
#include "platform/tmex/crc8.h"

namespace qtm614::tmex::devices {

// powerOn() cannot be called from here, because it needs virtual functions that only the derived
// chip implements.
ThermometerChip::ThermometerChip(const ThermometerSetup& setup)
    : RomDevice(setup.rom, setup.faults),
      eepromTh_(setup.eepromTh),
      eepromTl_(setup.eepromTl),
      eepromConfig_(setup.eepromConfig),
      parasite_(setup.parasite),
      profile_(setup.profile) {}

void ThermometerChip::powerOn() {
  powerOnRegister();
  recallFromEeprom();
  fn_ = Fn::Ignore;
  converting_ = false;
  copying_ = false;
  alarm_ = false;
}

std::array<std::uint8_t, 8> ThermometerChip::scratchpad() {
  settle();
  return pad_;
}

void ThermometerChip::settle() {
  if (!converting_ && !copying_) return;
  const std::int64_t now = qtm614::steadyMicros();
  if (converting_ && now >= conversionEnd_) {
    converting_ = false;
    storeTemperature(pendingSixteenths_);
    const std::int32_t t = wholeDegrees();
    // Both limits are inclusive and signed, so 0xC9 means -55. With TH 0x4B (75) and TL 0x46 (70),
    // 72 raises no alarm, while 75, 70 and 21 do.
    alarm_ = t >= static_cast<std::int8_t>(pad_[2]) || t <= static_cast<std::int8_t>(pad_[3]);
    ++conversionsDone_;
  }
  if (copying_ && now >= copyEnd_) {
    copying_ = false;
    copyToEeprom();
  }
}

// Pending work is dropped without touching the scratchpad or EEPROM. An idle chip counts no
// brown-out.
void ThermometerChip::brownOut() {
  if (converting_ || copying_) ++brownOuts_;
  converting_ = false;
  copying_ = false;
}

void ThermometerChip::strongPullUpEnded() {
  // Work whose end time has been reached still counts as done, so it must be settled before the
  // power loss.
  settle();
  if (parasite_) brownOut();  // work not finished by now has lost its power
}

void ThermometerChip::lineHeldLow() {
  settle();
  if (parasite_) {
    // Nothing feeds the chip while the line is low: it starts afresh.
    brownOut();
    // powerOn() clears the work flags itself, so brownOut() has to count the lost work before it.
    powerOn();
  }
}

bool ThermometerChip::alarming() {
  settle();
  return alarm_;
}

void ThermometerChip::functionStart() {
  fn_ = Fn::Command;
  bit_ = 0;
  byte_ = 0;
}

void ThermometerChip::command(std::uint8_t code, bool strongPullUpAfter) {
  settle();
  const std::int64_t now = qtm614::steadyMicros();
  // A parasite chip draws its working current from the strong pull-up, which must follow the
  // command byte at once.
  const bool powered = !parasite_ || strongPullUpAfter;
  switch (code) {
    case kConvertT:
      fn_ = Fn::Converting;
      converting_ = true;
      conversionEnd_ = now + conversionTime();
      pendingSixteenths_ = profile_.sixteenthsAt(now);
      // The flag is already set, so brownOut() counts this conversion as lost. The mode stays
      // Converting, and its read slots then give 1.
      if (!powered) brownOut();
      if (faults().conversionNeverRuns) converting_ = false;
      break;
    case kWriteScratchpad:
      fn_ = Fn::Writing;
      writeIndex_ = 0;
      bit_ = 0;
      byte_ = 0;
      break;
    case kReadScratchpad: {
      fn_ = Fn::Reading;
      ++scratchpadReads_;
      for (std::size_t k = 0; k < 8; ++k) out_[k] = pad_[k];
      out_[8] = crc8(std::span<const std::uint8_t>(out_.data(), 8));
      const int every = faults().corruptEveryNthScratchpadRead;
      // With every = 3, reads 3, 6, 9 and so on are corrupted; 0 turns the fault off.
      if (every > 0 && scratchpadReads_ % static_cast<std::uint64_t>(every) == 0) {
        out_[0] ^= 0x10;  // one flipped bit: the CRC no longer fits
      }
      outBits_ = 0;
      break;
    }
    case kCopyScratchpad:
      fn_ = Fn::Copying;
      copying_ = true;
      copyEnd_ = now + kCopyMicros;
      if (!powered) brownOut();
      break;
    case kRecallE2:
      recallFromEeprom();  // done at once: read slots give 1 straight away
      fn_ = Fn::Ignore;
      break;
    case kReadPowerSupply:
      fn_ = Fn::ReadPower;
      break;
    default:
      fn_ = Fn::Ignore;
      break;
  }
}

Line ThermometerChip::sendBit() {
  // Nine bytes make 72 bits; after them the line stays released and the master reads ones.
  if (outBits_ >= 72) return Line::Released;
  // Least significant bit first: outBits_ = 10 picks bit 2 of byte 1.
  const int bit = (out_[static_cast<std::size_t>(outBits_ / 8)] >> (outBits_ % 8)) & 1;
  ++outBits_;
  return bit != 0 ? Line::Released : Line::Low;
}

Line ThermometerChip::functionSlot(bool masterBit, bool strongPullUpAfter) {
  switch (fn_) {
    case Fn::Command:
      if (masterBit) byte_ = static_cast<std::uint8_t>(byte_ | (1U << bit_));
      // Only the pull-up flag of the eighth slot reaches the command; those of the first seven are
      // ignored.
      if (++bit_ == 8) command(byte_, strongPullUpAfter);
      return Line::Released;
    case Fn::Writing:
      if (masterBit) byte_ = static_cast<std::uint8_t>(byte_ | (1U << bit_));
      if (++bit_ == 8) {
        writeScratchpadByte(writeIndex_, byte_);
        bit_ = 0;
        byte_ = 0;
        if (++writeIndex_ == writeScratchpadLength()) fn_ = Fn::Ignore;
      }
      return Line::Released;
    case Fn::Reading:
      return sendBit();
    case Fn::Converting:
      settle();
      // Only an externally powered chip signals busy by pulling low; with parasite power the
      // master reads 1 even during the conversion.
      return converting_ && !parasite_ ? Line::Low : Line::Released;
    case Fn::Copying:
      settle();
      return copying_ && !parasite_ ? Line::Low : Line::Released;
    case Fn::ReadPower:
      return parasite_ ? Line::Low : Line::Released;
    case Fn::Ignore:
      return Line::Released;
  }
  return Line::Released;
}

}  // namespace qtm614::tmex::devices
