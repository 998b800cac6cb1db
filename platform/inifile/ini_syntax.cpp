#include "platform/inifile/ini_syntax.h"

namespace qtm614::ini {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

char foldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
  a = trim(a);
  b = trim(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (foldCase(a[i]) != foldCase(b[i])) return false;
  }
  return true;
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The key lines [first, end) of one section: the lines after its header up to the next header.
struct Range {
  std::size_t header;  // kNone for the keys before any section line
  std::size_t first;
  std::size_t end;
};

std::size_t nextSection(const std::vector<std::string>& lines, std::size_t from) {
  while (from < lines.size() && parseLine(lines[from]).kind != LineKind::kSection) ++from;
  return from;
}

// Every section named section, in file order; a name that appears twice is one section in two
// parts. The empty name stands for the lines before the first section line (and for "[]").
std::vector<Range> findSections(const std::vector<std::string>& lines, std::string_view section) {
  std::vector<Range> ranges;
  if (trim(section).empty()) ranges.push_back(Range{kNone, 0, nextSection(lines, 0)});
  for (std::size_t i = nextSection(lines, 0); i < lines.size(); i = nextSection(lines, i + 1)) {
    const ParsedLine p = parseLine(lines[i]);
    if (sameName(p.name, section)) ranges.push_back(Range{i, i + 1, nextSection(lines, i + 1)});
  }
  return ranges;
}

std::size_t findKey(const std::vector<std::string>& lines, const std::vector<Range>& ranges,
                    std::string_view key) {
  for (const Range& range : ranges) {
    for (std::size_t i = range.first; i < range.end; ++i) {
      const ParsedLine p = parseLine(lines[i]);
      if (p.kind == LineKind::kKey && sameName(p.name, key)) return i;
    }
  }
  return kNone;
}

}  // namespace

ParsedLine parseLine(std::string_view line) {
  ParsedLine p;
  const std::string_view text = trim(line);
  if (text.empty()) {
    p.kind = LineKind::kBlank;
  } else if (text.front() == ';' || text.front() == '#') {
    p.kind = LineKind::kComment;
  } else if (text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close != std::string_view::npos) {
      p.kind = LineKind::kSection;
      p.name = trim(text.substr(1, close - 1));
    }
  } else if (const std::size_t eq = line.find('='); eq != std::string_view::npos) {
    const std::string_view name = trim(line.substr(0, eq));
    if (!name.empty()) {
      p.kind = LineKind::kKey;
      p.name = name;
      p.value = trim(line.substr(eq + 1));
    }
  }
  return p;
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string_view unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::optional<std::string> findValue(const std::vector<std::string>& lines,
                                     std::string_view section, std::string_view key) {
  const std::size_t at = findKey(lines, findSections(lines, section), key);
  if (at == kNone) return std::nullopt;
  return std::string(unquote(parseLine(lines[at]).value));
}

void setValue(std::vector<std::string>& lines, std::string_view section, std::string_view key,
              std::string_view value) {
  const std::string newLine = std::string(trim(key)) + "=" + std::string(value);
  const std::vector<Range> ranges = findSections(lines, section);
  if (ranges.empty()) {
    if (!lines.empty() && parseLine(lines.back()).kind != LineKind::kBlank) lines.emplace_back();
    lines.push_back("[" + std::string(trim(section)) + "]");
    lines.push_back(newLine);
    return;
  }
  if (const std::size_t at = findKey(lines, ranges, key); at != kNone) {
    // The file's spelling of the key, and nothing around "=" that the value does not hold.
    lines[at] = std::string(parseLine(lines[at]).name) + "=" + std::string(value);
    return;
  }
  // After the last key line of the section's first part, so before the blank line that ends it.
  const Range& range = ranges.front();
  std::size_t insertAt = range.first;
  for (std::size_t i = range.first; i < range.end; ++i) {
    if (parseLine(lines[i]).kind == LineKind::kKey) insertAt = i + 1;
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), newLine);
}

}  // namespace qtm614::ini
