#pragma once
// What the DS18B20 and the DS18S20 share: the scratchpad with its CRC, Convert T against the
// clock, Write/Read/Copy Scratchpad, Recall E2, Read Power Supply, TH/TL alarms and parasite power.
//
// Time comes from qtm614::steadyMicros(); a conversion started at time t samples the temperature
// profile at t and its result appears once the conversion time has passed. A parasite-powered
// chip converts (or copies to EEPROM) only when the strong pull-up was armed to start right after
// the command byte and stays on until the work is done; otherwise it browns out and the
// temperature register keeps its old value (85 degrees, the power-on value, if it never converted).

#include <array>
#include <cstdint>

#include "platform/tmex/devices/rom_device.h"
#include "platform/tmex/devices/temperature_profile.h"

namespace qtm614::tmex::devices {

inline constexpr std::uint8_t kConvertT = 0x44;
inline constexpr std::uint8_t kWriteScratchpad = 0x4E;
inline constexpr std::uint8_t kReadScratchpad = 0xBE;
inline constexpr std::uint8_t kCopyScratchpad = 0x48;
inline constexpr std::uint8_t kRecallE2 = 0xB8;
inline constexpr std::uint8_t kReadPowerSupply = 0xB4;

inline constexpr std::int64_t kCopyMicros = 10'000;

struct ThermometerSetup {
  RomId rom = 0;
  bool parasite = false;
  TemperatureProfile profile;
  std::int64_t conversionMicros = 750'000;  // at full resolution
  std::uint8_t eepromTh = 0x4B;
  std::uint8_t eepromTl = 0x46;
  std::uint8_t eepromConfig = 0x7F;  // DS18B20 only
  Faults faults;
};

class ThermometerChip : public RomDevice {
 public:
  void strongPullUpEnded() override;
  void lineHeldLow() override;

  // Bytes 0-7 of the scratchpad as they stand now, and the EEPROM.
  std::array<std::uint8_t, 8> scratchpad();
  std::uint8_t eepromTh() const { return eepromTh_; }
  std::uint8_t eepromTl() const { return eepromTl_; }
  std::uint8_t eepromConfig() const { return eepromConfig_; }
  std::uint64_t conversionsDone() const { return conversionsDone_; }
  std::uint64_t brownOuts() const { return brownOuts_; }

 protected:
  explicit ThermometerChip(const ThermometerSetup& setup);
  // Sets the power-on scratchpad (bytes 0-7, with bytes 2-4 from the EEPROM).
  void powerOn();

  // The temperature register, scratchpad bytes 0 (low) and 1 (high), in the chip's own coding.
  std::int16_t temperatureRegister() const {
    return static_cast<std::int16_t>((pad_[1] << 8) | pad_[0]);
  }
  void setTemperatureRegister(std::int32_t raw) {
    pad_[0] = static_cast<std::uint8_t>(raw & 0xFF);
    pad_[1] = static_cast<std::uint8_t>((raw >> 8) & 0xFF);
  }
  // The alarm limits TH and TL, scratchpad bytes 2 and 3, to and from the EEPROM.
  void copyAlarmLimitsToEeprom() {
    eepromTh_ = pad_[2];
    eepromTl_ = pad_[3];
  }
  void recallAlarmLimits() {
    pad_[2] = eepromTh_;
    pad_[3] = eepromTl_;
  }

  std::array<std::uint8_t, 8> pad_{};
  std::uint8_t eepromTh_;
  std::uint8_t eepromTl_;
  std::uint8_t eepromConfig_;

 private:
  // The chip's own coding.
  virtual void powerOnRegister() = 0;
  virtual void storeTemperature(std::int32_t sixteenths) = 0;
  virtual std::int32_t wholeDegrees() const = 0;
  virtual int writeScratchpadLength() const = 0;
  virtual void writeScratchpadByte(int index, std::uint8_t value) = 0;
  virtual std::int64_t conversionTime() const = 0;
  virtual void copyToEeprom() = 0;
  virtual void recallFromEeprom() = 0;

  void functionStart() override;
  Line functionSlot(bool masterBit, bool strongPullUpAfter) override;
  bool alarming() override;

  void command(std::uint8_t code, bool strongPullUpAfter);
  void settle();  // finishes work whose time has come
  void brownOut();
  Line sendBit();

  enum class Fn : std::uint8_t {
    Command,
    Converting,
    Writing,
    Reading,
    Copying,
    ReadPower,
    Ignore
  };

  bool parasite_;
  TemperatureProfile profile_;
  Fn fn_ = Fn::Command;
  int bit_ = 0;
  std::uint8_t byte_ = 0;
  int writeIndex_ = 0;
  std::array<std::uint8_t, 9> out_{};
  int outBits_ = 0;

  bool converting_ = false;
  bool conversionPowered_ = false;
  std::int64_t conversionEnd_ = 0;
  std::int32_t pendingSixteenths_ = 0;
  bool copying_ = false;
  bool copyPowered_ = false;
  std::int64_t copyEnd_ = 0;
  bool alarm_ = false;
  std::uint64_t scratchpadReads_ = 0;
  std::uint64_t conversionsDone_ = 0;
  std::uint64_t brownOuts_ = 0;
};

}  // namespace qtm614::tmex::devices
