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

// Lines [begin, end) of the first section named section; begin is its header line, or kNone for
// the keys before any section line. Returns false when there is no such section.
bool findSection(const std::vector<std::string>& lines, std::string_view section,
                 std::size_t& begin, std::size_t& end) {
  const bool leading = trim(section).empty();
  std::size_t i = 0;
  if (!leading) {
    for (; i < lines.size(); ++i) {
      const ParsedLine p = parseLine(lines[i]);
      if (p.kind == LineKind::kSection && sameName(p.name, section)) break;
    }
    if (i == lines.size()) return false;
    begin = i++;
  } else {
    begin = kNone;
  }
  while (i < lines.size() && parseLine(lines[i]).kind != LineKind::kSection) ++i;
  end = i;
  return true;
}

std::size_t findKey(const std::vector<std::string>& lines, std::size_t first, std::size_t end,
                    std::string_view key) {
  for (std::size_t i = first; i < end; ++i) {
    const ParsedLine p = parseLine(lines[i]);
    if (p.kind == LineKind::kKey && sameName(p.name, key)) return i;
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
      p.valueStart = eq + 1;
      while (p.valueStart < line.size() && isBlank(line[p.valueStart])) ++p.valueStart;
      p.value = trim(line.substr(p.valueStart));
    }
  }
  return p;
}

std::vector<std::string> splitLines(std::string_view text, bool& hadByteOrderMark) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  hadByteOrderMark = text.substr(0, kBom.size()) == kBom;
  if (hadByteOrderMark) text.remove_prefix(kBom.size());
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
  std::size_t begin = 0;
  std::size_t end = 0;
  if (!findSection(lines, section, begin, end)) return std::nullopt;
  const std::size_t at = findKey(lines, begin == kNone ? 0 : begin + 1, end, key);
  if (at == kNone) return std::nullopt;
  return std::string(unquote(parseLine(lines[at]).value));
}

void setValue(std::vector<std::string>& lines, std::string_view section, std::string_view key,
              std::string_view value) {
  const std::string newLine = std::string(trim(key)) + "=" + std::string(value);
  std::size_t begin = 0;
  std::size_t end = 0;
  if (!findSection(lines, section, begin, end)) {
    if (!lines.empty() && parseLine(lines.back()).kind != LineKind::kBlank) lines.emplace_back();
    lines.push_back("[" + std::string(trim(section)) + "]");
    lines.push_back(newLine);
    return;
  }
  const std::size_t first = begin == kNone ? 0 : begin + 1;
  if (const std::size_t at = findKey(lines, first, end, key); at != kNone) {
    std::string& line = lines[at];
    line = line.substr(0, parseLine(line).valueStart) + std::string(value);
    return;
  }
  std::size_t insertAt = first;
  for (std::size_t i = first; i < end; ++i) {
    if (parseLine(lines[i]).kind == LineKind::kKey) insertAt = i + 1;
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), newLine);
}

}  // namespace qtm614::ini
