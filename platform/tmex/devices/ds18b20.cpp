#include "platform/tmex/devices/ds18b20.h"

namespace qtm614::tmex::devices {
namespace {

// Bit 7 reads 0 and bits 4-0 read 1; only the resolution bits 6-5 are kept.
std::uint8_t configAsStored(std::uint8_t value) {
  return static_cast<std::uint8_t>((value & 0x60U) | 0x1FU);
}

}  // namespace

Ds18b20::Ds18b20(const ThermometerSetup& setup)
    : ThermometerChip(setup), fullResolutionMicros_(setup.conversionMicros) {
  eepromConfig_ = configAsStored(eepromConfig_);
  powerOn();
}

void Ds18b20::powerOnRegister() {
  pad_[0] = 0x50;  // 0550h = +85 degrees
  pad_[1] = 0x05;
  pad_[5] = 0xFF;
  pad_[6] = 0x0C;
  pad_[7] = 0x10;
}

void Ds18b20::storeTemperature(std::int32_t sixteenths) {
  // Below 12 bits the lowest bits are undefined; this chip gives 0 there.
  const int undefinedBits = 12 - resolutionBits();
  const std::int32_t raw = sixteenths & ~((std::int32_t{1} << undefinedBits) - 1);
  pad_[0] = static_cast<std::uint8_t>(raw & 0xFF);
  pad_[1] = static_cast<std::uint8_t>((raw >> 8) & 0xFF);
  // Byte 6 leaves its power-on 0Ch after a conversion: 10h less the sixteenths of the result,
  // so that a converted 85 degrees (0550h) shows 10h there.
  pad_[6] = static_cast<std::uint8_t>(0x10 - (raw & 0x0F));
}

std::int32_t Ds18b20::wholeDegrees() const {
  const auto raw = static_cast<std::int16_t>((pad_[1] << 8) | pad_[0]);
  return raw >> 4;
}

void Ds18b20::writeScratchpadByte(int index, std::uint8_t value) {
  if (index == 2) value = configAsStored(value);
  pad_[static_cast<std::size_t>(2 + index)] = value;
}

std::int64_t Ds18b20::conversionTime() const {
  return fullResolutionMicros_ >> (12 - resolutionBits());
}

void Ds18b20::copyToEeprom() {
  eepromTh_ = pad_[2];
  eepromTl_ = pad_[3];
  eepromConfig_ = pad_[4];
}

void Ds18b20::recallFromEeprom() {
  pad_[2] = eepromTh_;
  pad_[3] = eepromTl_;
  pad_[4] = eepromConfig_;
}

}  // namespace qtm614::tmex::devices
