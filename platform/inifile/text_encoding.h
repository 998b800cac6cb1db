#pragma once
// The encodings a settings file may come in, and the conversion of its bytes to the text the INI
// rules work on and back. Pure functions, apart from any file or system.

#include <optional>
#include <string>
#include <string_view>

namespace qtm614::ini {

enum class TextEncoding {
  kBytes,        // 8-bit text without a byte-order mark, taken byte for byte
  kUtf8WithBom,  // the same after a UTF-8 byte-order mark, which is written back
  kUtf16Le,      // UTF-16 after the byte-order mark FF FE
  kUtf16Be,      // UTF-16 after the byte-order mark FE FF
};

struct DecodedText {
  TextEncoding encoding = TextEncoding::kBytes;
  std::string text;                    // UTF-8 for a UTF-16 file; never holds the byte-order mark
  std::optional<std::string> failure;  // set when the bytes are no text this layer can rewrite
};

// A UTF-16 file that does not decode (an unpaired surrogate, a cut last code unit, a NUL
// character) fails, and so do 8-bit bytes holding a NUL byte: such a file is no settings text.
DecodedText decodeText(std::string_view bytes);

// The file's bytes for text in the encoding, byte-order mark included. For UTF-16, a byte that is
// no part of valid UTF-8 becomes U+FFFD.
std::string encodeText(std::string_view text, TextEncoding encoding);

}  // namespace qtm614::ini
