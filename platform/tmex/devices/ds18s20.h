#pragma once
// DS18S20 / DS1820 (family 10h): a 9-bit register, 0.5 degree per count, COUNT_REMAIN and
// COUNT_PER_C for the finer value, no config register.

#include "platform/tmex/devices/thermometer_chip.h"

namespace qtm614::tmex::devices {

class Ds18s20 : public ThermometerChip {
 public:
  explicit Ds18s20(const ThermometerSetup& setup);

 private:
  void powerOnRegister() override;
  void storeTemperature(std::int32_t sixteenths) override;
  std::int32_t wholeDegrees() const override;
  int writeScratchpadLength() const override { return 2; }
  void writeScratchpadByte(int index, std::uint8_t value) override;
  std::int64_t conversionTime() const override { return conversionMicros_; }
  void copyToEeprom() override;
  void recallFromEeprom() override;

  std::int64_t conversionMicros_;
};

}  // namespace qtm614::tmex::devices
