#pragma once
// Whole files as bytes, for the tests that write a file for the code under test or look at what
// it wrote.

#include <string>
#include <string_view>

namespace qtm614::testing {

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);
// Replaces the file with exactly these bytes; false when they could not all be written.
bool writeFile(const std::string& path, const std::string& content);
// A text's bytes in UTF-16 as an editor saves it: the byte-order mark, then the text.
std::string utf16Bytes(std::u16string_view text, bool bigEndian);

}  // namespace qtm614::testing
