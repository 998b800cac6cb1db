#pragma once
// The line-level rules of the INI syntax, apart from any file: what a line is, where a key of a
// section lives, and where a new key or section goes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qtm614::ini {

enum class LineKind { kBlank, kComment, kSection, kKey, kOther };

struct ParsedLine {
  LineKind kind = LineKind::kOther;
  std::string_view name;   // section or key name, blanks trimmed
  std::string_view value;  // key value, blanks trimmed, quotes kept
};

ParsedLine parseLine(std::string_view line);

// Splits a file's text into lines; CR LF, LF and a lone CR all end a line.
std::vector<std::string> splitLines(std::string_view text);

// The value of the first key named key in the section named section (ASCII letters match in
// either case; a section that appears twice is searched in file order); the empty section name
// stands for the keys before any section line.
std::optional<std::string> findValue(const std::vector<std::string>& lines,
                                     std::string_view section, std::string_view key);

// Sets key in section. An existing key's line becomes the key in the file's spelling, "=" and the
// value, with nothing added on either side of "="; a missing key goes after the last key line of
// its section, or with a new section at the end, after one empty line.
void setValue(std::vector<std::string>& lines, std::string_view section, std::string_view key,
              std::string_view value);

// A value in a matching pair of double or single quotes, without them.
std::string_view unquote(std::string_view value);

}  // namespace qtm614::ini
