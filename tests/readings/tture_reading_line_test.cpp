#include "readings/tture_reading_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The line made of its parts: the Celsius text padded to 9, the label, stars, blanks, the end.
std::string lineOf(const std::string& celsius, int stars) {
  return std::string(9 - celsius.size(), ' ') + celsius + " degrees C: ~" +
         std::string(stars, '*') + std::string(41 - stars, ' ') + "~";
}

TEST(TtureReadingLine, ReadingsBecomeSixtyFourCharacterLines) {
  const struct {
    std::int32_t centiK;
    std::string celsius;
    int stars;
  } cases[] = {
      {27315, "0.00", 0},     // 0 degrees C
      {29821, "25.06", 18},   //
      {28870, "15.55", 0},    // just at the first step
      {28871, "15.56", 1},    // just past it
      {31015, "37.00", 40},   // the upper end
      {31014, "36.99", 39},   //
      {35815, "85.00", 40},   // the chip's power-on value, held at the upper end
      {21815, "-55.00", 0},   //
      {0, "-273.15", 0},      // the lowest centi-kelvin value
      {65534, "382.19", 40},  // what an unknown family converts to
      {65535, "382.20", 40},  // the highest
  };
  for (const auto& c : cases) {
    const auto line = ttureReadingLine(c.centiK);
    ASSERT_TRUE(line.has_value()) << c.centiK;
    EXPECT_EQ(*line, lineOf(c.celsius, c.stars)) << c.centiK;
    EXPECT_EQ(line->size(), 64u) << c.centiK;
  }
}

TEST(TtureReadingLine, TheNoReadingValueMakesNoLine) {
  EXPECT_FALSE(ttureReadingLine(2147483647).has_value());
  EXPECT_TRUE(ttureReadingLine(2147483646).has_value());
}

TEST(TtureReadingLine, ValuesOutsideSixteenBitsShowTheirLowBitsAndA32BitDifference) {
  // Only 0..65535 arrive from a reading. Anything else still gives a whole line: the text from
  // the low 16 bits, the bar from the reading less 27315 in 32-bit arithmetic, which wraps.
  constexpr std::int32_t kMin = -2147483647 - 1;
  const struct {
    std::int32_t reading;
    std::string celsius;
    int stars;
  } cases[] = {
      {kMin, "-273.15", 40},        // the difference wraps to 2147456333
      {kMin + 27314, "-0.01", 40},  // wraps to 2147483647
      {kMin + 27315, "0.00", 0},    // the lowest difference that does not wrap
      {-1, "382.20", 0},            //
      {65536 + 27315, "0.00", 40},  // 655.36 degrees C for the bar
      {2147483646, "382.19", 40},   //
  };
  for (const auto& c : cases) {
    const auto line = ttureReadingLine(c.reading);
    ASSERT_TRUE(line.has_value()) << c.reading;
    EXPECT_EQ(*line, lineOf(c.celsius, c.stars)) << c.reading;
  }
}

}  // namespace
