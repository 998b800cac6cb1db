#pragma once
// Where a run of UTF-8 bytes can be cut without splitting a character: text written in pieces
// reaches the console whole, since a console takes characters, not bytes.

#include <cstddef>
#include <string_view>

namespace qtm614::console {

// The length of the longest prefix of bytes that does not end inside a multi-byte sequence. An
// incomplete sequence at the end is held back; bytes that are no UTF-8 at all are not (they
// would never become complete).
constexpr std::size_t completeUtf8Length(std::string_view bytes) {
  const std::size_t size = bytes.size();
  // A character takes at most four bytes, so its lead byte is among the last four.
  for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = byte < 0x80             ? 1
                               : (byte & 0xE0) == 0xC0 ? 2
                               : (byte & 0xF0) == 0xE0 ? 3
                               : (byte & 0xF8) == 0xF0 ? 4
                                                       : 1;  // not a lead byte
    return length > back ? size - back : size;
  }
  return size;
}

}  // namespace qtm614::console
