#include "platform/inifile/ini_file.h"

#include <algorithm>
#include <utility>

#include "platform/inifile/file_access.h"
#include "platform/inifile/ini_syntax.h"

namespace qtm614 {
namespace {

// No name or value may add lines to the file.
std::string withoutLineBreaks(std::string text) {
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  return text;
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
  ini::ReadResult read = ini::readWholeFile(path_);
  if (read.reason) {
    loadError_ = IniError{path_, *read.reason};
    return;
  }
  lines_ = ini::splitLines(read.content, byteOrderMark_);
}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
  return ini::findValue(lines_, section, key).value_or(defaultValue);
}

std::optional<IniError> IniFile::writeString(const std::string& section, const std::string& key,
                                             const std::string& value) {
  if (loadError_) return loadError_;
  std::vector<std::string> lines = lines_;
  ini::setValue(lines, withoutLineBreaks(section), withoutLineBreaks(key),
                withoutLineBreaks(value));
  std::string content = byteOrderMark_ ? "\xEF\xBB\xBF" : "";
  for (const std::string& line : lines) content += line + "\r\n";
  if (auto reason = ini::writeWholeFile(path_, content)) return IniError{path_, *reason};
  lines_ = std::move(lines);
  return std::nullopt;
}

}  // namespace qtm614
