/*
 * Builds short display texts without keeping any state between calls: padded text, a star bar and
 * two time stamps. The stamps share one zero-padding helper, and bad bar limits are the one case
 * that also opens a message box.
 */
#include "conversions/smallhelpers.h"

#include <array>
#include <string>

#include "platform/msgbox/message_box.h"

namespace {

constexpr std::array<const char*, 12> kMonthNames = {"Jan",  "Feb", "Mar",  "Apr", "May", "June",
                                                     "July", "Aug", "Sept", "Oct", "Nov", "Dec"};

std::string twoDigits(int value) {
  std::string text = std::to_string(value);
  if (value >= 0 && value < 10) text.insert(0, "0");
  return text;
}

// A month outside 1..12 cannot come from a clock; it gets an empty name rather than a stray read.
std::string monthName(int month) {
  if (month < 1 || month > 12) return {};
  return kMonthNames[static_cast<std::size_t>(month - 1)];
}

}  // namespace

std::string sFixedWidth(std::uint8_t bLength, char cPad, std::string sTmp) {
  // The size test keeps the unsigned subtraction from wrapping when the text is already longer
  // than bLength.
  if (sTmp.size() < bLength) sTmp.insert(0, bLength - sTmp.size(), cPad);
  return sTmp;
}

std::string sBarGraph(float singLo, float singHi, std::uint8_t bLength, float singShow) {
  if (singHi <= singLo)
    qtm614::showMessage("Bad params passed to sBarGraph. Fix the hard coded error");
  if (singShow > singHi) singShow = singHi;
  if (singShow < singLo) singShow = singLo;

  std::string bar;
  bar.reserve(static_cast<std::size_t>(bLength) + 1);
  // With no room for a star the step is never used; skipping it avoids dividing by zero.
  if (bLength > 0) {
    const float step = (singHi - singLo) / static_cast<float>(bLength);
    float accumulator = singLo + step;
    // Adds one star per step that the value strictly exceeds: limits 0 and 10 with length 5 give a
    // step of 2, so 5 passes 2 and 4 and gets two stars, then four blanks. With reversed limits
    // the threshold falls, and only the length bound ends the loop.
    while (bar.size() < bLength && singShow > accumulator) {
      bar.push_back('*');
      accumulator = accumulator + step;
    }
  }
  bar.append(static_cast<std::size_t>(bLength) + 1 - bar.size(), ' ');
  return bar;
}

TudrTwoStrings udrTwoStrings_CodedTime(const qtm614::LocalDateTime& dtTmp) {
  const std::string year = std::to_string(dtTmp.year);
  TudrTwoStrings stamps;
  // Month 1 and hour 0 both map to 'a', so month 8 gives 'h' (0x68) and hour 12 gives 'm' (0x6D).
  stamps.sPass0 = (year.size() > 2 ? year.substr(2, 2) : std::string()) +
                  static_cast<char>(0x60 + dtTmp.month) + twoDigits(dtTmp.day) +
                  static_cast<char>(0x61 + dtTmp.hour) + twoDigits(dtTmp.minute) + " ";
  stamps.sPass1 = std::to_string(dtTmp.day) + " " + monthName(dtTmp.month) + " " + year + ", " +
                  twoDigits(dtTmp.hour) + ":" + twoDigits(dtTmp.minute) + ":" +
                  twoDigits(dtTmp.second);
  return stamps;
}
