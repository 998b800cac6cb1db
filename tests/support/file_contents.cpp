/*
 * Reads and writes whole files in binary mode, so that no byte is translated, and encodes text as
 * UTF-16 for such files.
 */
#include "tests/support/file_contents.h"

#include <fstream>
#include <iterator>

namespace qtm614::testing {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // Closing flushes the buffer, so a late write error shows in the stream's state only after it.
  out.close();
  return static_cast<bool>(out);
}

std::string utf16Bytes(std::u16string_view text, bool bigEndian) {
  std::string bytes;
  for (const char16_t unit : std::u16string(1, u'\uFEFF') + std::u16string(text)) {
    // The mark U+FEFF becomes FE FF in big-endian order and FF FE otherwise.
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

}  // namespace qtm614::testing
