/*
 * Checks the way from a sensor's raw 16-bit word to hundredths of a kelvin and on to Celsius text.
 * Most tables run both conversions in a row, so a case pins the number as well as its rendering.
 * Throughout, 27315 stands for 0 °C.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "conversions/ttureconversions.h"

namespace {

struct RawCase {
  std::uint16_t raw;  // high byte then low byte
  std::uint16_t centiK;
  const char* text;
};

// The function under test takes the low byte first: 0x0191 is passed as 0x91, then 0x01.
std::uint16_t convert(std::uint16_t raw, std::uint8_t family) {
  return wRawTtureToCentiK(static_cast<std::uint8_t>(raw & 0xFF),
                           static_cast<std::uint8_t>(raw >> 8), family);
}

void expectRawCases(std::uint8_t family, const std::vector<RawCase>& cases) {
  for (const RawCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "family " << int{family} << " raw 0x" << std::hex << c.raw);
    const std::uint16_t centiK = convert(c.raw, family);
    EXPECT_EQ(centiK, c.centiK);
    EXPECT_EQ(sTtureCFrmCentiK(centiK), c.text);
  }
}

TEST(RawTtureToCentiK, Ds18b20Family28) {
  // The word counts sixteenths of a degree. 0x0191 is 401, or 25 and 1/16; the sixteenth counts as
  // 6 hundredths, so the result is 27315 + 2506 = 29821.
  expectRawCases(0x28, {
                           {0x0000, 27315, "0.00"},
                           {0x0001, 27321, "0.06"},
                           {0x0008, 27365, "0.50"},
                           {0x000F, 27409, "0.94"},
                           {0x0191, 29821, "25.06"},
                           {0x0550, 35815, "85.00"},
                           {0x07D0, 39815, "125.00"},
                           {0xFFFF, 27309, "-0.06"},
                           {0xFFFB, 27283, "-0.32"},
                           {0xFFF8, 27265, "-0.50"},
                           {0xFF5E, 26303, "-10.12"},
                           {0xFC90, 21815, "-55.00"},
                       });
}

// Only a word whose top five bits are all set is negative; larger magnitudes are not clamped and
// keep the low 16 bits of the sum.
TEST(RawTtureToCentiK, Ds18b20SignBitsAndWrapping) {
  // Worked for 0xF7FF: 63487 sixteenths are 3967 and 15/16, so the sum is 396794 + 27315 = 424109,
  // and its low 16 bits are 30893.
  expectRawCases(0x28, {
                           {0xF800, 14515, "-128.00"},  // top five bits set: negative
                           {0xF7FF, 30893, "35.78"},    // 3967.94 °C wrapped
                           {0x8000, 35507, "81.92"},    // top bit only: +2048 °C wrapped
                           {0x7FFF, 35501, "81.86"},    // +2047.94 °C wrapped
                       });
}

// Every entry of the hundredths table, applied to the magnitude before the sign.
TEST(RawTtureToCentiK, Ds18b20HundredthsTableOnBothSides) {
  // The entries are not plain rounding and have to be matched as they stand: 5/16 is 31.25
  // hundredths but counts as 32, while 11/16 is 68.75 and counts as 68.
  constexpr std::array<int, 16> kHundredths = {0,  6,  12, 18, 25, 32, 38, 44,
                                               50, 56, 62, 68, 75, 82, 88, 94};
  for (int sixteenths = 0; sixteenths < 16; ++sixteenths) {
    SCOPED_TRACE(sixteenths);
    const auto magnitude = static_cast<std::uint16_t>(10 * 16 + sixteenths);  // 10 and n/16 °C
    const std::string digits =
        (kHundredths[sixteenths] < 10 ? "0" : "") + std::to_string(kHundredths[sixteenths]);
    const std::uint16_t positive = convert(magnitude, 0x28);
    EXPECT_EQ(positive, 27315 + 1000 + kHundredths[sixteenths]);
    EXPECT_EQ(sTtureCFrmCentiK(positive), "10." + digits);
    // Two's complement of the magnitude: 161 becomes 0xFF5F, and -10 and 1/16 gives 27315 - 1006 =
    // 26309, the mirror image of the positive side.
    const std::uint16_t negative = convert(static_cast<std::uint16_t>(0x10000 - magnitude), 0x28);
    EXPECT_EQ(negative, 27315 - 1000 - kHundredths[sixteenths]);
    EXPECT_EQ(sTtureCFrmCentiK(negative), "-10." + digits);
  }
}

TEST(RawTtureToCentiK, Ds18s20Family10) {
  // Here the low byte counts half degrees and a high byte of $FF makes it negative. 0xFFCD has the
  // low byte 205, so the magnitude is 256 - 205 = 51 halves, or -25.50.
  expectRawCases(0x10, {
                           {0x0001, 27365, "0.50"},
                           {0x0032, 29815, "25.00"},
                           {0x00AA, 35815, "85.00"},
                           {0xFFFF, 27265, "-0.50"},
                           {0xFFCD, 24765, "-25.50"},
                           {0xFF92, 21815, "-55.00"},
                           {0x0100, 27315, "0.00"},   // a high byte other than $FF is ignored
                           {0x7F32, 29815, "25.00"},  // likewise
                           {0x00FF, 40065, "127.50"},
                           {0xFF00, 27315, "0.00"},  // the magnitude of 0 is 0
                           {0xFF01, 14565, "-127.50"},
                       });
}

TEST(RawTtureToCentiK, OtherFamiliesGive65534WhateverTheBytes) {
  // The list includes the direct neighbours of both supported codes, 0x10 and 0x28, so a range
  // check in place of an exact match would fail.
  const std::array<std::uint8_t, 7> families = {0x22, 0x00, 0x0F, 0x11, 0x27, 0x29, 0xFF};
  const std::array<std::uint16_t, 5> raws = {0x0000, 0x0191, 0x07D0, 0xFC90, 0xFFFF};
  for (std::uint8_t family : families) {
    for (std::uint16_t raw : raws) {
      SCOPED_TRACE(testing::Message() << "family " << int{family} << " raw " << raw);
      EXPECT_EQ(convert(raw, family), 65534);
    }
  }
  // The marker value still renders like a temperature (65534 - 27315 = 38219), so it can be
  // recognised only by the number, before rendering.
  EXPECT_EQ(sTtureCFrmCentiK(65534), "382.19");
}

TEST(TtureCFrmCentiK, RendersTwoDecimalsAndTheSign) {
  // 27306 needs both a zero before the 9 and a minus sign although the whole degrees are 0. The
  // values 0 and 65535 are the ends of the 16-bit range.
  const std::vector<std::pair<std::uint16_t, std::string>> cases = {
      {0, "-273.15"},    {27305, "-0.10"}, {27306, "-0.09"},   {27314, "-0.01"},
      {27315, "0.00"},   {27316, "0.01"},  {27325, "0.10"},    {27415, "1.00"},
      {65535, "382.20"}, {27215, "-1.00"}, {17315, "-100.00"}, {37315, "100.00"},
  };
  for (const auto& [centiK, text] : cases) {
    EXPECT_EQ(sTtureCFrmCentiK(centiK), text) << "centi-kelvin " << centiK;
  }
}

}  // namespace
