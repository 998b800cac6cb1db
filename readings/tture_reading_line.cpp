/*
 * Turns one raw reading into its line: the printed number comes from the low 16 bits, the bar from
 * the whole value.
 */
#include "readings/tture_reading_line.h"

#include "conversions/smallhelpers.h"
#include "conversions/ttureconversions.h"

std::optional<std::string> ttureReadingLine(std::int32_t liTmpL) {
  if (liTmpL == kNoReading) return std::nullopt;
  const auto wCentiK = static_cast<std::uint16_t>(static_cast<std::uint32_t>(liTmpL) & 0xFFFFu);
  const std::string sTture = sFixedWidth(9, ' ', sTtureCFrmCentiK(wCentiK));
  // A 32-bit subtraction that wraps, done unsigned so that the wrap is defined.
  const auto centiCelsius =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(liTmpL) - std::uint32_t{27315});
  // Hundredths to degrees: 29815 less 27315 is 2500, which gives 25.0 for the bar.
  const auto singC = static_cast<float>(static_cast<double>(centiCelsius) / 100.0);
  return sTture + " degrees C: ~" + sBarGraph(15.0f, 37.0f, 40, singC) + "~";
}
