/*
 * Converts a settings file's raw bytes to text and back. Decoding lets the leading byte-order mark
 * choose the path: UTF-16 is rebuilt as UTF-8, while 8-bit text passes through byte for byte. The
 * encoding found is returned with the text, so that a caller can hand both to the encoder and get
 * the same kind of file again. The two directions treat bad input differently: malformed UTF-16
 * fails the whole decoding, while malformed UTF-8 on the way to UTF-16 is replaced and the
 * conversion goes on.
 */
#include "platform/inifile/text_encoding.h"

#include <cstdint>

namespace qtm614::ini {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Does not check c: its caller passes neither surrogates nor values above U+10FFFF. The lead byte
// takes the top bits and each later byte six more, so U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  auto put = [&out](char32_t byte) { out.push_back(static_cast<char>(byte)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

// The lead byte of a UTF-8 sequence of two, three or four bytes, and the least code point that
// such a sequence may hold (anything less is an overlong form).
struct Utf8Form {
  // The bits of the first byte that tell the form; the remaining bits are the top of the code
  // point.
  unsigned char mask;
  unsigned char lead;
  std::size_t length;
  char32_t lowest;
};
constexpr Utf8Form kUtf8Forms[] = {
    {0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};

// The next code point of UTF-8 text at `at`, which moves past it; an ill-formed sequence
// (overlong, a surrogate, beyond U+10FFFF, cut short) gives U+FFFD for its first byte.
char32_t nextCodePoint(std::string_view text, std::size_t& at) {
  // Plain char may be signed, and a byte from 0x80 up would then compare as negative.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Moves on before any check, so each failing return below leaves `at` one byte further and the
  // caller's loop cannot stall. `at` must be inside the text.
  const unsigned char lead = byte(at++);
  if (lead < 0x80) return lead;
  for (const Utf8Form& form : kUtf8Forms) {
    if ((lead & form.mask) != form.lead) continue;
    const std::size_t start = at - 1;
    if (start + form.length > text.size()) return kReplacement;
    char32_t c = lead & static_cast<unsigned char>(~form.mask);
    for (std::size_t i = 1; i < form.length; ++i) {
      if ((byte(start + i) & 0xC0) != 0x80) return kReplacement;
      c = (c << 6) | (byte(start + i) & 0x3F);
    }
    // The bit patterns alone let these through: C0 80 would give 0, below the 0x80 of its form,
    // and ED A0 80 would give the surrogate D800.
    if (c < form.lowest || c > 0x10FFFF || isHighSurrogate(c) || isLowSurrogate(c)) {
      return kReplacement;
    }
    at = start + form.length;
    return c;
  }
  // Reached by a continuation byte with no lead (80 to BF) and by F8 to FF, which match no form.
  return kReplacement;
}

std::optional<std::string> utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  const auto unitAt = [&](std::size_t i) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    return bigEndian ? (char32_t{first} << 8 | second) : (char32_t{second} << 8 | first);
  };
  const std::size_t units = bytes.size() / 2;
  std::string out;
  // A lower bound, as each unit gives at least one byte; text beyond ASCII makes the string grow.
  out.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    char32_t c = unitAt(i);
    // The low half of a proper pair is skipped below together with its high half, so one met here
    // stands alone.
    if (isLowSurrogate(c)) return std::nullopt;
    if (isHighSurrogate(c)) {
      if (i + 1 == units || !isLowSurrogate(unitAt(i + 1))) return std::nullopt;
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The ++i consumes the second
      // unit.
      c = 0x10000 + ((c - 0xD800) << 10) + (unitAt(++i) - 0xDC00);
    }
    // A NUL character is no text either (and four bytes FF FE 00 00 start UTF-32).
    if (c == 0) return std::nullopt;
    appendUtf8(out, c);
  }
  return out;
}

// unit must be below 0x10000; larger code points are split into a pair by the caller.
void appendUtf16(std::string& out, char32_t unit, bool bigEndian) {
  const char high = static_cast<char>(unit >> 8);
  const char low = static_cast<char>(unit & 0xFF);
  out.push_back(bigEndian ? high : low);
  out.push_back(bigEndian ? low : high);
}

std::string utf8ToUtf16(std::string_view text, bool bigEndian) {
  std::string out;
  // Enough for any input: no sequence takes more than two bytes of UTF-16 per byte of UTF-8, and
  // the mark takes two.
  out.reserve(2 * text.size() + 2);
  appendUtf16(out, 0xFEFF, bigEndian);
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = nextCodePoint(text, at);
    if (c < 0x10000) {
      appendUtf16(out, c, bigEndian);
    } else {
      // The reverse of the pairing in utf16ToUtf8: U+1F600 less 0x10000 is 0xF600, whose upper
      // bits 0x3D give D83D and whose low ten bits 0x200 give DE00.
      appendUtf16(out, 0xD800 + ((c - 0x10000) >> 10), bigEndian);
      appendUtf16(out, 0xDC00 + ((c - 0x10000) & 0x3FF), bigEndian);
    }
  }
  return out;
}

}  // namespace

DecodedText decodeText(std::string_view bytes) {
  DecodedText decoded;
  const bool littleEndian = bytes.starts_with(kUtf16LeBom);
  if (littleEndian || bytes.starts_with(kUtf16BeBom)) {
    decoded.encoding = littleEndian ? TextEncoding::kUtf16Le : TextEncoding::kUtf16Be;
    if (auto text = utf16ToUtf8(bytes.substr(2), !littleEndian)) {
      decoded.text = std::move(*text);
    } else {
      // The text stays empty here, but the encoding is already set.
      decoded.failure = "not valid UTF-16 text";
    }
    return decoded;
  }
  if (bytes.starts_with(kUtf8Bom)) {
    decoded.encoding = TextEncoding::kUtf8WithBom;
    decoded.text = bytes.substr(kUtf8Bom.size());
    return decoded;
  }
  if (bytes.find('\0') != std::string_view::npos) {
    decoded.failure = "NUL bytes in a file without a byte-order mark";
    return decoded;
  }
  decoded.text = bytes;
  return decoded;
}

std::string encodeText(std::string_view text, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8WithBom:
      return std::string(kUtf8Bom) + std::string(text);
    case TextEncoding::kUtf16Le:
      return utf8ToUtf16(text, false);
    case TextEncoding::kUtf16Be:
      return utf8ToUtf16(text, true);
    case TextEncoding::kBytes:
      break;
  }
  return std::string(text);
}

}  // namespace qtm614::ini
