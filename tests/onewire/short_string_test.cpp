/*
 * Checks that a ShortString<20> silently cuts longer text to its first 20 characters, whichever
 * way the text gets in, and that comparison and reassignment work on the kept text alone.
 */
#include "onewire/short_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TruncationCase {
  std::string assigned;
  std::string kept;
};

class ShortStringTruncation : public testing::TestWithParam<TruncationCase> {};

TEST_P(ShortStringTruncation, KeepsAtMostTheFirstTwentyCharacters) {
  const TruncationCase& c = GetParam();
  qtm614::ShortString<20> fromString;
  fromString = c.assigned;
  const qtm614::ShortString<20> constructed(c.assigned);
  qtm614::ShortString<20> fromLiteral;
  fromLiteral = c.assigned.c_str();

  // Assignment from a string, construction from a string and assignment from a C string must all
  // cut alike, so the three results go through the same checks.
  const qtm614::ShortString<20>* const all[] = {&fromString, &constructed, &fromLiteral};
  for (const auto* text : all) {
    EXPECT_EQ(text->str(), c.kept);
    EXPECT_EQ(text->size(), c.kept.size());
    EXPECT_TRUE(*text == c.kept);
    for (std::size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ((*text)[i], c.kept[i]) << i;
  }
}

// The lengths surround the limit: 19 and 20 characters are kept whole, 21 loses its final X, and
// 28 loses its last 8.
INSTANTIATE_TEST_SUITE_P(
    Lengths, ShortStringTruncation,
    testing::Values(TruncationCase{"", ""}, TruncationCase{"28", "28"},
                    TruncationCase{"B1017A3C12646128", "B1017A3C12646128"},
                    TruncationCase{"1111.2222.3333.4444", "1111.2222.3333.4444"},
                    TruncationCase{"12345678901234567890", "12345678901234567890"},
                    TruncationCase{"12345678901234567890X", "12345678901234567890"},
                    TruncationCase{"3900000ABC123428FFFFEEEEDDDD", "3900000ABC123428FFFF"}));

TEST(ShortString, ComparesByText) {
  const qtm614::ShortString<20> id("3900000ABC123428");
  EXPECT_TRUE(id == std::string("3900000ABC123428"));
  EXPECT_FALSE(id == std::string("3900000ABC123429"));
  // A text that is only the first 15 of the 16 characters must not compare equal.
  EXPECT_FALSE(id == std::string("3900000ABC12342"));
  EXPECT_TRUE(id == qtm614::ShortString<20>("3900000ABC123428"));
  EXPECT_FALSE(id != qtm614::ShortString<20>("3900000ABC123428"));
}

TEST(ShortString, ReassigningAShorterTextReplacesTheWholeText) {
  qtm614::ShortString<20> id("12345678901234567890");
  // Going from 20 characters to 2 would show any leftover of the old text or its length.
  id = "AB";
  EXPECT_EQ(id.str(), "AB");
  EXPECT_EQ(id.size(), 2u);
}

}  // namespace
