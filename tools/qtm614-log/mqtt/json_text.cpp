/*
 * Turns text and numbers into JSON tokens that can be joined into a payload by plain
 * concatenation.
 */
#include "tools/qtm614-log/mqtt/json_text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace qtm614::mqtt {

std::string jsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : text) {
    // Unsigned, because where char is signed the UTF-8 bytes from 0x80 up would be negative and
    // pass for control characters.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0x0F];
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string jsonNumber(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return "null";
  // The shortest form of a double takes at most 24 characters, so 32 always suffice and the error
  // code need not be checked.
  std::array<char, 32> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), *value);
  return std::string(digits.data(), result.ptr);
}

}  // namespace qtm614::mqtt
