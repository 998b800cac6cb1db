#pragma once
// A chip's temperature as a function of the steady clock: a triangle wave around a base value,
// in sixteenths of a degree Celsius, so readings are deterministic and change slowly.

#include <algorithm>
#include <cstdint>

namespace qtm614::tmex::devices {

struct TemperatureProfile {
  std::int32_t baseSixteenths = 21 * 16;      // the middle of the wave
  std::int32_t swingSixteenths = 12;          // up and down by this much
  std::int64_t periodMicros = 1'200'000'000;  // one full wave (20 minutes)
  std::int64_t phaseMicros = 0;

  // The temperature at steady time nowMicros, within the chips' range of -55 to +125 degrees.
  std::int32_t sixteenthsAt(std::int64_t nowMicros) const {
    std::int32_t t = baseSixteenths;
    if (swingSixteenths != 0 && periodMicros > 1) {
      const std::int64_t half = periodMicros / 2;
      std::int64_t p = (nowMicros + phaseMicros) % periodMicros;
      if (p < 0) p += periodMicros;
      const std::int64_t rise = p < half ? p : periodMicros - p;  // 0 .. half
      t = static_cast<std::int32_t>(baseSixteenths - swingSixteenths +
                                    (2 * static_cast<std::int64_t>(swingSixteenths) * rise) / half);
    }
    return std::clamp(t, -55 * 16, 125 * 16);
  }
};

}  // namespace qtm614::tmex::devices
