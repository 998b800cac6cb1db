#pragma once
// DS18B20 (family 28h): 9 to 12 bits by the config register, 1/16 degree per count at 12 bits.

#include "platform/tmex/devices/thermometer_chip.h"

namespace qtm614::tmex::devices {

class Ds18b20 : public ThermometerChip {
 public:
  explicit Ds18b20(const ThermometerSetup& setup);

  int resolutionBits() const { return 9 + ((pad_[4] >> 5) & 3); }

 private:
  void powerOnRegister() override;
  void storeTemperature(std::int32_t sixteenths) override;
  std::int32_t wholeDegrees() const override;
  int writeScratchpadLength() const override { return 3; }
  void writeScratchpadByte(int index, std::uint8_t value) override;
  std::int64_t conversionTime() const override;
  void copyToEeprom() override;
  void recallFromEeprom() override;

  std::int64_t fullResolutionMicros_;
};

}  // namespace qtm614::tmex::devices
