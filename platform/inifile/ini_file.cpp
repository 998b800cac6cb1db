/*
 * Holds a settings file in memory as a list of lines and writes it back whole. The constructor
 * reads, decodes and splits the file; lookups and changes then work on lines_, and write() joins
 * the lines, encodes them as the file was encoded at load and replaces the file at path_. A load
 * error lasts as long as the object: setString() then does nothing, and save() and writeString()
 * return it before any write.
 */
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

void setIn(std::vector<std::string>& lines, const std::string& section, const std::string& key,
           const std::string& value) {
  ini::setValue(lines, withoutLineBreaks(section), withoutLineBreaks(key),
                withoutLineBreaks(value));
}

}  // namespace

IniFile::IniFile(std::string path) : IniFile(std::move(path), std::string()) {}

IniFile::IniFile(std::string path, const std::string& startFrom) : path_(std::move(path)) {
  std::string readFrom = path_;
  ini::ReadResult read = ini::readWholeFile(readFrom);
  // A file that exists but cannot be read does not fall back to startFrom, as a later save would
  // then replace it with the defaults.
  if (!read.exists && !read.reason && !startFrom.empty()) {
    readFrom = startFrom;
    read = ini::readWholeFile(readFrom);
  }
  if (read.reason) {
    loadError_ = IniError{readFrom, *read.reason};
    return;
  }
  ini::DecodedText decoded = ini::decodeText(read.content);
  if (decoded.failure) {
    loadError_ = IniError{readFrom, *decoded.failure};
    return;
  }
  encoding_ = decoded.encoding;
  lines_ = ini::splitLines(decoded.text);
}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
  return ini::findValue(lines_, section, key).value_or(defaultValue);
}

void IniFile::setString(const std::string& section, const std::string& key,
                        const std::string& value) {
  if (!loadError_) setIn(lines_, section, key, value);
}

std::optional<IniError> IniFile::save() {
  if (loadError_) return loadError_;
  return write(lines_);
}

std::optional<IniError> IniFile::writeString(const std::string& section, const std::string& key,
                                             const std::string& value) {
  if (loadError_) return loadError_;
  // Changing a copy leaves lines_ untouched if the write fails; values set earlier but not yet
  // saved are written along with this one.
  std::vector<std::string> lines = lines_;
  setIn(lines, section, key, value);
  if (auto error = write(lines)) return error;
  lines_ = std::move(lines);
  return std::nullopt;
}

std::optional<IniError> IniFile::write(const std::vector<std::string>& lines) const {
  std::string text;
  // The last line gets CR LF too: "a=1" without a line end is saved as "a=1\r\n".
  for (const std::string& line : lines) text += line + "\r\n";
  if (auto reason = ini::writeWholeFile(path_, ini::encodeText(text, encoding_))) {
    return IniError{path_, *reason};
  }
  return std::nullopt;
}

}  // namespace qtm614
