#pragma once
// Small display texts: a pair of strings, left padding, a text bar graph and the two time stamps.

#include <cstdint>
#include <string>

#include "platform/clock/clock.h"

// Two strings. As a time stamp: the coded stamp (ending in one blank) and the readable stamp. As
// a message pair: the concise text and the verbose text.
struct TudrTwoStrings {
  std::string sPass0;
  std::string sPass1;
  friend bool operator==(const TudrTwoStrings&, const TudrTwoStrings&) = default;
};

// sTmp right-aligned in bLength characters by putting cPad in front; a longer text is not cut.
std::string sFixedWidth(std::uint8_t bLength, char cPad, std::string sTmp);

// singShow as a bar of up to bLength stars between singLo (empty) and singHi (full), followed by
// blanks: always bLength + 1 characters. All arithmetic is in single precision. Limits with
// singHi <= singLo are reported through the message box before the bar is drawn all the same.
std::string sBarGraph(float singLo, float singHi, std::uint8_t bLength, float singShow);

// The coded stamp ("16h28m04 ") and the readable stamp ("28 Aug 2016, 12:04:05") of a local time.
TudrTwoStrings udrTwoStrings_CodedTime(const qtm614::LocalDateTime& dtTmp);
