// Text is cut for the console only between characters.

#include "tools/console/utf8_boundary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qtm614::console::completeUtf8Length;

// The result counts bytes, not characters. For "ab" E2 82 the lead byte E2 announces three bytes
// and only two are there, so the cut falls before it, at 2. Bytes that can never become a
// character are counted as complete, since waiting for more would hold them back for good.
TEST(Utf8Boundary, AnIncompleteCharacterAtTheEndIsHeldBack) {
  const struct {
    const char* name;
    std::string bytes;
    std::size_t complete;
  } cases[] = {
      {"empty", "", 0},
      {"ASCII", "abc\n", 4},
      {"a whole two-byte character", "a\xC3\xA9", 3},
      {"the first of two bytes", "a\xC3", 1},
      {"a whole three-byte character", "\xE2\x82\xAC", 3},
      {"two of three bytes", "ab\xE2\x82", 2},
      {"one of three bytes", "ab\xE2", 2},
      {"a whole four-byte character", "\xF0\x9F\x8C\xA1", 4},
      {"three of four bytes", "x\xF0\x9F\x8C", 1},
      {"a stray continuation byte is no character to wait for", "a\x80", 2},
      {"a byte that leads nothing", "a\xFF", 2},
      {"five continuation bytes", "\x80\x80\x80\x80\x80", 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(completeUtf8Length(c.bytes), c.complete) << c.name;
  }
}

}  // namespace
