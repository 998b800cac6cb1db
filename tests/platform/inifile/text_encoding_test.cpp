/*
 * Checks decodeText and encodeText against each other and against bytes written out by hand. One
 * table runs from file bytes to text and, where that succeeds, back again; a second goes only from
 * text to bytes, for input whose bad parts are replaced and so cannot be recovered. A last test
 * sends random code points through both UTF-16 byte orders, with UTF-8 built here rather than by
 * the code under test.
 */
#include "platform/inifile/text_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <random>
#include <string>

namespace {

using qtm614::ini::decodeText;
using qtm614::ini::encodeText;
using qtm614::ini::TextEncoding;

using namespace std::string_literals;  // byte strings with NUL bytes in them

// The encoding is expected even in rows without text: a byte-order mark is still recognised when
// what follows it is refused.
struct DecodeCase {
  const char* name;
  std::string bytes;
  TextEncoding encoding;
  std::optional<std::string> text;  // empty when the bytes are no text
};

// Test names, not bytes, in the test log.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

// Literals are split where a hex or octal escape would swallow the next character: "\xBF" followed
// by "a" would read as one escape. Rows holding NUL bytes need the s suffix, or the string would
// end at the first NUL. The surrogate pair rows hold D83D DE00: 0x10000 + (0x3D << 10) + 0x200 =
// U+1F600, in UTF-8 F0 9F 98 80. The UTF-32 mark begins with the UTF-16 one, so that row expects
// little-endian UTF-16, refused like the other NUL characters.
const DecodeCase kDecodeCases[] = {
    {"Bytes", "[Port]\r\nNumber=1\r\n", TextEncoding::kBytes, "[Port]\r\nNumber=1\r\n"},
    {"LatinOneBytesAsTheyAre", "a=\xE9\r\n", TextEncoding::kBytes, "a=\xE9\r\n"},
    {"Empty", "", TextEncoding::kBytes, ""},
    {"Utf8Bom",
     "\xEF\xBB\xBF"
     "a=1",
     TextEncoding::kUtf8WithBom, "a=1"},
    {"Utf8BomWithNulAsBefore",
     "\xEF\xBB\xBF"
     "a\0"s,
     TextEncoding::kUtf8WithBom, "a\0"s},
    {"Utf16LeAscii",
     "\xFF\xFE"
     "a\0=\0"
     "1\0\r\0\n\0"s,
     TextEncoding::kUtf16Le, "a=1\r\n"},
    {"Utf16BeAscii",
     "\xFE\xFF"
     "\0a\0=\0"
     "1\0\r\0\n"s,
     TextEncoding::kUtf16Be, "a=1\r\n"},
    {"Utf16LeBomAlone", "\xFF\xFE", TextEncoding::kUtf16Le, ""},
    {"Utf16LeTwoAndThreeByteUtf8", "\xFF\xFE\xE9\0\xAC\x20"s, TextEncoding::kUtf16Le,
     "\xC3\xA9\xE2\x82\xAC"},
    {"Utf16BeTwoAndThreeByteUtf8", "\xFE\xFF\0\xE9\x20\xAC"s, TextEncoding::kUtf16Be,
     "\xC3\xA9\xE2\x82\xAC"},
    {"Utf16LeSurrogatePair", "\xFF\xFE\x3D\xD8\x00\xDE"s, TextEncoding::kUtf16Le,
     "\xF0\x9F\x98\x80"},
    {"Utf16BeSurrogatePair", "\xFE\xFF\xD8\x3D\xDE\x00"s, TextEncoding::kUtf16Be,
     "\xF0\x9F\x98\x80"},
    {"Utf16LeHighestCodePoint", "\xFF\xFE\xFF\xDB\xFF\xDF", TextEncoding::kUtf16Le,
     "\xF4\x8F\xBF\xBF"},
    {"Utf16LeLoneHighSurrogate",
     "\xFF\xFE\x3D\xD8"
     "a\0"s,
     TextEncoding::kUtf16Le, std::nullopt},
    {"Utf16LeHighSurrogateAtTheEnd",
     "\xFF\xFE"
     "a\0\x3D\xD8"s,
     TextEncoding::kUtf16Le, std::nullopt},
    {"Utf16BeLoneLowSurrogate", "\xFE\xFF\xDE\x00\0a"s, TextEncoding::kUtf16Be, std::nullopt},
    {"Utf16LeTwoHighSurrogates", "\xFF\xFE\x3D\xD8\x3D\xD8\x00\xDE"s, TextEncoding::kUtf16Le,
     std::nullopt},
    {"Utf16LeCutLastCodeUnit",
     "\xFF\xFE"
     "a\0b"s,
     TextEncoding::kUtf16Le, std::nullopt},
    {"Utf16LeNulCharacter",
     "\xFF\xFE"
     "a\0\0\0"s,
     TextEncoding::kUtf16Le, std::nullopt},
    {"Utf32LeBom",
     "\xFF\xFE\0\0"
     "a\0\0\0"s,
     TextEncoding::kUtf16Le, std::nullopt},
    {"NulByteWithoutBom", "a=1\0\r\n"s, TextEncoding::kBytes, std::nullopt},
    {"Utf16WithoutBom",
     "a\0=\0"
     "1\0"s,
     TextEncoding::kBytes, std::nullopt},
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// What decodes, encodes back to the same bytes; what does not, is no text.
TEST_P(DecodeTest, DecodesAndEncodesBack) {
  const DecodeCase& c = GetParam();
  const auto decoded = decodeText(c.bytes);
  EXPECT_EQ(decoded.encoding, c.encoding);
  if (!c.text) {
    EXPECT_TRUE(decoded.failure.has_value());
    return;
  }
  ASSERT_FALSE(decoded.failure.has_value()) << *decoded.failure;
  EXPECT_EQ(decoded.text, *c.text);
  // Encoding with the detected encoding, not the expected one, shows that the result of decodeText
  // alone is enough to restore the file, its mark included.
  EXPECT_EQ(encodeText(decoded.text, decoded.encoding), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct EncodeCase {
  const char* name;
  std::string text;
  TextEncoding encoding;
  std::string bytes;
};

void PrintTo(const EncodeCase& c, std::ostream* out) { *out << c.name; }

// Text that is not valid UTF-8 can still be written as UTF-16: each bad byte as U+FFFD.
const EncodeCase kEncodeCases[] = {
    {"BytesAsTheyAre", "\xFF\xC0\x80", TextEncoding::kBytes, "\xFF\xC0\x80"},
    {"Utf8BomPrefixed", "\xFF", TextEncoding::kUtf8WithBom, "\xEF\xBB\xBF\xFF"},
    {"StrayByte", "a\xFF", TextEncoding::kUtf16Le,
     "\xFF\xFE"
     "a\0\xFD\xFF"s},
    {"StrayContinuationByte", "\x80", TextEncoding::kUtf16Be, "\xFE\xFF\xFF\xFD"},
    {"Overlong", "\xC0\x80", TextEncoding::kUtf16Le, "\xFF\xFE\xFD\xFF\xFD\xFF"},
    {"EncodedSurrogate", "\xED\xA0\x80", TextEncoding::kUtf16Le,
     "\xFF\xFE\xFD\xFF\xFD\xFF\xFD\xFF"},
    {"BeyondU10FFFF",
     "\xF4\x90\x80\x80"
     "a",
     TextEncoding::kUtf16Le,
     "\xFF\xFE\xFD\xFF\xFD\xFF\xFD\xFF\xFD\xFF"
     "a\0"s},
    {"CutSequence", "\xE2\x82", TextEncoding::kUtf16Be, "\xFE\xFF\xFF\xFD\xFF\xFD"},
};

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

// Replacement is counted per byte, not per broken sequence: the cut E2 82 becomes two U+FFFD, so
// with the mark the result is 2 + 2 * 2 = 6 bytes.
TEST_P(EncodeTest, EncodesTheText) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(encodeText(c.text, c.encoding), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, EncodeTest, ::testing::ValuesIn(kEncodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Random code points of every UTF-8 length survive UTF-8 -> UTF-16 -> UTF-8 in both byte orders.
TEST(TextEncoding, RandomTextRoundTripsThroughUtf16) {
  // The fixed seed repeats the same texts on each run, so a round number printed by a failure can
  // be found again.
  std::mt19937 random(20261222u);
  // Both ends are inclusive. The first range starts at 1 because decodeText refuses a NUL
  // character in UTF-16.
  const char32_t lengths[][2] = {{1, 0x7F}, {0x80, 0x7FF}, {0x800, 0xFFFF}, {0x10000, 0x10FFFF}};
  for (int round = 0; round < 200; ++round) {
    std::u32string points;
    for (int i = 0; i < 20; ++i) {
      // Picking the length first gives the four lengths equal weight; a pick over all code points
      // would give four-byte ones about 94% of the time.
      const auto& range = lengths[random() % 4];
      char32_t c = range[0] + random() % (range[1] - range[0] + 1);
      // U+FFFD also takes three bytes in UTF-8, so the swap keeps the length that was picked.
      if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;  // surrogates are no code points
      points.push_back(c);
    }
    std::string utf8;
    // Six bits go into each continuation byte and the rest into the lead byte. U+20AC gives E0 |
    // 2, 80 | 2 and 80 | 2C, which is E2 82 AC.
    for (const char32_t c : points) {
      if (c < 0x80) {
        utf8 += static_cast<char>(c);
      } else if (c < 0x800) {
        utf8 += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
      } else if (c < 0x10000) {
        utf8 += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                 static_cast<char>(0x80 | (c & 0x3F))};
      } else {
        utf8 += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                 static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
      }
    }
    for (const TextEncoding encoding : {TextEncoding::kUtf16Le, TextEncoding::kUtf16Be}) {
      const std::string bytes = encodeText(utf8, encoding);
      std::size_t units = 0;
      for (const char32_t c : points) units += c < 0x10000 ? 1 : 2;
      // Two bytes for the mark and two for each unit; points from 0x10000 up need a surrogate
      // pair. Twenty such points make 40 units, so 82 bytes.
      EXPECT_EQ(bytes.size(), 2 + 2 * units);
      const auto decoded = decodeText(bytes);
      ASSERT_FALSE(decoded.failure.has_value()) << round;
      EXPECT_EQ(decoded.encoding, encoding);
      EXPECT_EQ(decoded.text, utf8) << round;
    }
  }
}

}  // namespace
