/*
 * Parses in one pass from left to right, building the magnitude in 64 bits and applying the sign
 * last.
 */
#include "platform/strtoint/str_to_int.h"

namespace qtm614 {

std::optional<std::int32_t> strToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  unsigned base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // No digits at all, as in "", "-" or "$".
  if (i == text.size()) return std::nullopt;

  constexpr std::int64_t kLimit = 2'147'483'648LL;  // magnitude of the most negative value
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    magnitude = magnitude * base + digit;
    // Checking after each digit keeps the next multiplication far from 64-bit overflow, however
    // long the text is.
    if (magnitude > kLimit) return std::nullopt;
  }
  // "-2147483648" fits in 32 bits, "2147483648" does not.
  if (!negative && magnitude == kLimit) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace qtm614
