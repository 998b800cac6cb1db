/*
 * Turns raw chip bytes into a 16-bit centi-kelvin count and that count into Celsius text, in
 * integer arithmetic throughout. The family code picks one of two decoders, each returning signed
 * hundredths of a degree Celsius, and 27315 is added before the low word is kept.
 */
#include "conversions/ttureconversions.h"

#include <array>
#include <cstdint>
#include <string>

namespace {

constexpr std::int32_t kCentiKAtZeroC = 27315;
constexpr std::uint16_t kUnknownFamily = 65534;

// Sixteenths of a degree to hundredths. A fixed table, not a formula: it drops the fraction in the
// first and third quarter of the degree and rounds it up in the second and fourth.
constexpr std::array<std::int32_t, 16> kHundredthsOfSixteenths = {0,  6,  12, 18, 25, 32, 38, 44,
                                                                  50, 56, 62, 68, 75, 82, 88, 94};

std::uint16_t lowWord(std::int32_t value) {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu);
}

std::int32_t centiCFromDs18b20(std::uint8_t lo, std::uint8_t hi) {
  std::uint16_t w = static_cast<std::uint16_t>((hi << 8) | lo);
  const bool negative = (w & 0xF800u) == 0xF800u;
  // The magnitude is taken before the table lookup, so both signs round alike: bytes 0x5E, 0xFF
  // give 162, which is 10 whole degrees and 2 sixteenths, hence -1012.
  if (negative) w = static_cast<std::uint16_t>((~w + 1u) & 0xFFFFu);
  const std::int32_t c = (w / 16) * 100 + kHundredthsOfSixteenths[w & 0xFu];
  return negative ? -c : c;
}

std::int32_t centiCFromDs18s20(std::uint8_t lo, std::uint8_t hi) {
  // Negating a byte leaves its lowest bit unchanged, so this half degree holds for both signs: lo
  // 0xFF with hi 0xFF gives magnitude 1 and -50.
  const std::int32_t half = (lo & 1u) != 0 ? 50 : 0;
  if (hi == 0xFF) {
    const auto magnitude = static_cast<std::uint8_t>((~lo + 1u) & 0xFFu);
    return -((magnitude / 2) * 100 + half);
  }
  return (lo / 2) * 100 + half;
}

}  // namespace

std::uint16_t wRawTtureToCentiK(std::uint8_t bTtureLo, std::uint8_t bTtureHi,
                                std::uint8_t bChipFam) {
  switch (bChipFam) {
    case 0x28:
      return lowWord(centiCFromDs18b20(bTtureLo, bTtureHi) + kCentiKAtZeroC);
    case 0x10:
      return lowWord(centiCFromDs18s20(bTtureLo, bTtureHi) + kCentiKAtZeroC);
    default:
      return kUnknownFamily;
  }
}

std::string sTtureCFrmCentiK(std::uint16_t wTture) {
  const bool belowZero = wTture < kCentiKAtZeroC;
  const std::int32_t d = belowZero ? kCentiKAtZeroC - wTture : wTture - kCentiKAtZeroC;
  std::string text = std::to_string(d);
  // Padding to two digits leaves room for the point: 27309 gives 6, "06", ".06", "0.06" and then
  // "-0.06". The unknown-family value 65534 has no special case and would read "382.19".
  if (text.size() < 2) text.insert(0, "0");
  text.insert(text.size() - 2, ".");
  if (text.front() == '.') text.insert(0, "0");
  if (belowZero) text.insert(0, "-");
  return text;
}
