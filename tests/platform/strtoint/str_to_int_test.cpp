/*
 * Checks a strict conversion of text to a 32-bit integer: leading blanks, one optional sign, then
 * decimal digits or a dollar and hexadecimal digits. The tests are tables of text and result, and
 * one helper runs them case by case.
 */
#include "platform/strtoint/str_to_int.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// An empty expected means the text must be refused, which is not the same as a result of 0.
struct Case {
  std::string text;
  std::optional<std::int32_t> expected;
};

void expectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(qtm614::strToInt(c.text), c.expected) << "'" << c.text << "'";
  }
}

TEST(StrToInt, DecimalWithBlanksAndSigns) {
  expectAll({
      {"0", 0},
      {"7", 7},
      {"1000", 1000},
      {"-5", -5},
      {"+5", 5},
      {"007", 7},
      {"  42", 42},
      {"\t42", 42},
      {" \t -3", -3},
      {"-0", 0},
      {"800", 800},
      {"65535", 65535},
  });
}

TEST(StrToInt, HexadecimalAfterDollarInEitherCase) {
  expectAll({
      {"$28", 40},
      {"$ff", 255},
      {"$FF", 255},
      {"$aB", 171},
      {"$0", 0},
      {"-$10", -16},
      {"+$10", 16},
      {" $10", 16},
      {"$7FFFFFFF", 2147483647},
      {"-$80000000", -2147483647 - 1},
      {"$000000000000001", 1},
  });
}

// The range applies to the signed value, not to a bit pattern: $80000000 is 2147483648 and fails,
// while -$80000000 is the minimum and passes. Leading zeros do not count as overflow.
TEST(StrToInt, ThirtyTwoBitLimits) {
  expectAll({
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$80000000", std::nullopt},
      {"$FFFFFFFF", std::nullopt},
      {"-$80000001", std::nullopt},
      {"$100000000", std::nullopt},
      {"00000000002147483647", 2147483647},
  });
}

// A blank after the number or between sign and digits is refused. The last text is built with
// length 2 so that its zero byte belongs to it.
TEST(StrToInt, EverythingElseFails) {
  expectAll({
      {"", std::nullopt},      {" ", std::nullopt},   {"-", std::nullopt},
      {"+", std::nullopt},     {"$", std::nullopt},   {"-$", std::nullopt},
      {"abc", std::nullopt},   {"12a", std::nullopt}, {"42 ", std::nullopt},
      {"4 2", std::nullopt},   {"- 5", std::nullopt}, {"--5", std::nullopt},
      {"+-5", std::nullopt},   {"$-5", std::nullopt}, {"$g", std::nullopt},
      {"0x1F", std::nullopt},  {"1.5", std::nullopt}, {"1e3", std::nullopt},
      {"$ 1F", std::nullopt},  {"5\n", std::nullopt}, {"\n5", std::nullopt},
      {"1,000", std::nullopt}, {"١", std::nullopt},   {std::string("4\0", 2), std::nullopt},
  });
}

}  // namespace
