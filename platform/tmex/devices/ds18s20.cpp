/*
 * Keeps the scratchpad of a half-degree thermometer: a temperature in sixteenths becomes a rounded
 * register plus a remainder count, and the alarm limits move to and from EEPROM through the base
 * class.
 */
#include "platform/tmex/devices/ds18s20.h"

namespace qtm614::tmex::devices {
namespace {

std::int32_t floorDiv(std::int32_t a, std::int32_t b) {
  // C++ division rounds toward zero, so below 0 it needs correcting: floorDiv(-4, 8) gives -1, not
  // 0.
  const std::int32_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

Ds18s20::Ds18s20(const ThermometerSetup& setup)
    : ThermometerChip(setup), conversionMicros_(setup.conversionMicros) {
  powerOn();
}

void Ds18s20::powerOnRegister() {
  setTemperatureRegister(0x00AA);  // +85 degrees
  pad_[4] = 0xFF;
  pad_[5] = 0xFF;
  pad_[6] = 0x0C;
  pad_[7] = 0x10;
}

void Ds18s20::storeTemperature(std::int32_t sixteenths) {
  // The register holds the temperature to the nearest half degree; COUNT_REMAIN lets a reader
  // recover sixteenths as whole - 0.25 + (16 - COUNT_REMAIN) / 16.
  const std::int32_t halves = floorDiv(sixteenths + 4, 8);
  const std::int32_t whole = floorDiv(sixteenths + 4, 16);
  setTemperatureRegister(halves);
  // For 401 sixteenths (25.0625 degrees) halves is 50, whole is 25 and this byte is 12 - 1 = 11,
  // which reads back as 25 - 0.25 + 5/16. It stays within 1 to 16.
  pad_[6] = static_cast<std::uint8_t>(12 - (sixteenths - 16 * whole));
  pad_[7] = 0x10;
}

std::int32_t Ds18s20::wholeDegrees() const { return temperatureRegister() >> 1; }

void Ds18s20::writeScratchpadByte(int index, std::uint8_t value) {
  pad_[static_cast<std::size_t>(2 + index)] = value;
}

void Ds18s20::copyToEeprom() { copyAlarmLimitsToEeprom(); }

void Ds18s20::recallFromEeprom() { recallAlarmLimits(); }

}  // namespace qtm614::tmex::devices
