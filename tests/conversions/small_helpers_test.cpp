/*
 * Checks the helpers that pad text, draw a star bar and stamp a time, mostly from tables of inputs
 * and exact expected strings. The bar tests put a recorder in place of the message box, so that a
 * report of bad limits becomes a value to compare. The stamp tests first pass fixed moments and
 * then read a virtual clock that is set and moved on step by step.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "conversions/smallhelpers.h"
#include "platform/clock/virtual_clock.h"
#include "platform/msgbox/message_box.h"

namespace {

using qtm614::LocalDateTime;

constexpr const char* kBadParams = "Bad params passed to sBarGraph. Fix the hard coded error";

// Records every message instead of showing it; the previous box comes back afterwards.
class RecordingMessageBox {
 public:
  // The installed function writes through `this`, so the recorder must stay where it is until its
  // destructor puts the earlier function back.
  RecordingMessageBox()
      : previous_(qtm614::installMessageBox([this](const std::string& t) { texts.push_back(t); })) {
  }
  ~RecordingMessageBox() { qtm614::installMessageBox(previous_); }
  // Declared before previous_, whose initializer installs the recorder, so the list exists before
  // a message can arrive.
  std::vector<std::string> texts;

 private:
  qtm614::MessageBoxFunction previous_;
};

// The width is a minimum: "25.06" has 5 characters and gets 4 blanks at width 9, while "123" at
// width 2 comes back whole. 255 is the largest width the parameter type can hold.
TEST(FixedWidth, PadsOnTheLeftAndNeverCuts) {
  struct Case {
    std::uint8_t width;
    char pad;
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {9, ' ', "25.06", "    25.06"},
      {3, '0', "7", "007"},
      {2, ' ', "123", "123"},
      {0, ' ', "abc", "abc"},
      {0, ' ', "", ""},
      {4, '-', "", "----"},
      {5, '*', "12345", "12345"},
      {255, '.', "x", std::string(254, '.') + "x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sFixedWidth(c.width, c.pad, c.text), c.expected)
        << "width " << int{c.width} << " text '" << c.text << "'";
  }
}

// The expected bar has length + 1 characters, so even a full one ends in a blank: bar(40, 40) is
// 40 stars and one blank. `stars` may not exceed length + 1, or the blank count would turn
// negative and convert to a huge size.
std::string bar(int stars, int length) {
  return std::string(static_cast<std::size_t>(stars), '*') +
         std::string(static_cast<std::size_t>(length + 1 - stars), ' ');
}

// With the limits in order, `stars` counts the accumulated steps that `show` lies strictly above.
// For 15 to 37 over 40, the ninth step ends at 19.95 and the tenth at 20.5, so 20 earns 9 stars.
struct BarCase {
  float lo;
  float hi;
  std::uint8_t length;
  float show;
  int stars;
};

TEST(BarGraph, CountsStarsAroundTheBoundaries) {
  const std::vector<BarCase> cases = {
      // 15 to 37 over 40 characters: the step is 0.55.
      {15.0f, 37.0f, 40, 10.0f, 0},
      {15.0f, 37.0f, 40, 15.0f, 0},
      {15.0f, 37.0f, 40, 15.55f, 0},
      {15.0f, 37.0f, 40, 16.0f, 1},
      {15.0f, 37.0f, 40, 20.0f, 9},
      {15.0f, 37.0f, 40, 25.0f, 18},
      {15.0f, 37.0f, 40, 30.0f, 27},
      {15.0f, 37.0f, 40, 36.99f, 39},
      // The fortieth single-precision accumulator is 36.9999733, just below 37: equal to it is
      // not enough, the next float above it is. Double precision would draw 39 stars here.
      {15.0f, 37.0f, 40, 36.999973f, 39},
      {15.0f, 37.0f, 40, 36.999977f, 40},
      {15.0f, 37.0f, 40, 37.0f, 40},
      {15.0f, 37.0f, 40, 1000.0f, 40},
      // Exact steps: a value equal to an accumulator does not earn its star.
      {0.0f, 10.0f, 10, 3.0f, 2},
      {0.0f, 10.0f, 10, 3.001f, 3},
      {0.0f, 10.0f, 10, 10.0f, 9},
      {0.0f, 10.0f, 10, -5.0f, 0},
      {-10.0f, 10.0f, 4, 0.0f, 1},
      {-10.0f, 10.0f, 4, 0.5f, 2},
      {0.0f, 1.0f, 1, 1.0f, 0},
      {0.0f, 1.0f, 0, 1.0f, 0},
      {0.0f, 1.0f, 255, 1.0f, 254},
  };
  // One recorder serves the whole table: limits in order must raise no message, even when the
  // value lies outside them or the length is 0.
  RecordingMessageBox box;
  for (const BarCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.lo << ".." << c.hi << " length " << int{c.length} << " show " << c.show);
    const std::string text = sBarGraph(c.lo, c.hi, c.length, c.show);
    EXPECT_EQ(text.size(), static_cast<std::size_t>(c.length) + 1);
    EXPECT_EQ(text, bar(c.stars, c.length));
  }
  EXPECT_TRUE(box.texts.empty());
}

// With equal limits the bar stays empty whatever the value; with the upper limit below the lower
// one it is full, even for 0 between limits of 37 and 15.
TEST(BarGraph, BadLimitsAreReportedAndStillDrawn) {
  const std::vector<BarCase> cases = {
      {20.0f, 20.0f, 40, 25.0f, 0},  // no step: no star
      {20.0f, 20.0f, 40, 10.0f, 0},  {0.0f, 0.0f, 1, 0.0f, 0},
      {37.0f, 15.0f, 40, 25.0f, 40},  // negative step: a full bar
      {37.0f, 15.0f, 40, 0.0f, 40},  {1.0f, -1.0f, 3, 100.0f, 3},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << " show " << c.show);
    // A fresh recorder for each case proves that every single call reports exactly once.
    RecordingMessageBox box;
    EXPECT_EQ(sBarGraph(c.lo, c.hi, c.length, c.show), bar(c.stars, c.length));
    EXPECT_EQ(box.texts, std::vector<std::string>{kBadParams});
  }
}

// The coded stamp is year, month letter, day, hour letter, minute and a closing blank. Months
// count from a = 1 but hours from a = 0, so 28 August 2016, 12:04 gives "16h28m04 ": h is month 8
// and m is hour 12. Seconds show only in the readable form.
struct StampCase {
  LocalDateTime when;
  const char* coded;
  const char* readable;
};

void expectStamps(const std::vector<StampCase>& cases) {
  for (const StampCase& c : cases) {
    const TudrTwoStrings stamps = udrTwoStrings_CodedTime(c.when);
    EXPECT_EQ(stamps.sPass0, c.coded) << c.readable;
    EXPECT_EQ(stamps.sPass1, c.readable);
  }
}

TEST(CodedTime, StampsOfGivenMoments) {
  expectStamps({
      {{2016, 8, 28, 12, 4, 5, 0}, "16h28m04 ", "28 Aug 2016, 12:04:05"},
      {{2016, 9, 5, 9, 3, 7, 0}, "16i05j03 ", "5 Sept 2016, 09:03:07"},
      {{2017, 1, 1, 0, 0, 0, 0}, "17a01a00 ", "1 Jan 2017, 00:00:00"},
      {{2016, 12, 31, 23, 59, 59, 0}, "16l31x59 ", "31 Dec 2016, 23:59:59"},
      {{2016, 3, 9, 9, 5, 0, 0}, "16c09j05 ", "9 Mar 2016, 09:05:00"},
      {{2016, 3, 9, 9, 5, 0, 999}, "16c09j05 ", "9 Mar 2016, 09:05:00"},  // no milliseconds
      {{2009, 10, 10, 10, 10, 10, 0}, "09j10k10 ", "10 Oct 2009, 10:10:10"},
  });
}

TEST(CodedTime, EveryMonthHasItsLetterAndName) {
  const std::vector<std::pair<char, std::string>> months = {
      {'a', "Jan"},  {'b', "Feb"}, {'c', "Mar"},  {'d', "Apr"}, {'e', "May"}, {'f', "June"},
      {'g', "July"}, {'h', "Aug"}, {'i', "Sept"}, {'j', "Oct"}, {'k', "Nov"}, {'l', "Dec"},
  };
  for (int month = 1; month <= 12; ++month) {
    // Months run from 1 and the table from 0, hence the shift by one.
    const auto& [letter, name] = months[static_cast<std::size_t>(month - 1)];
    const TudrTwoStrings stamps = udrTwoStrings_CodedTime({2024, month, 15, 8, 30, 45, 0});
    EXPECT_EQ(stamps.sPass0, std::string("24") + letter + "15i30 ");
    EXPECT_EQ(stamps.sPass1, "15 " + name + " 2024, 08:30:45");
  }
}

TEST(CodedTime, EveryHourHasItsLetter) {
  const std::string letters = "abcdefghijklmnopqrstuvwx";
  for (int hour = 0; hour < 24; ++hour) {
    const TudrTwoStrings stamps = udrTwoStrings_CodedTime({2020, 2, 29, hour, 7, 0, 0});
    EXPECT_EQ(stamps.sPass0,
              std::string("20b29") + letters[static_cast<std::size_t>(hour)] + "07 ");
    // The first 19 characters end just after the minutes' colon: 13 for the date with its comma
    // and blank, 2 for the hour and 4 for ":07:". The seconds are left out of this comparison.
    EXPECT_EQ(stamps.sPass1.substr(0, 19),
              "29 Feb 2020, " + std::string(hour < 10 ? "0" : "") + std::to_string(hour) + ":07:");
  }
}

// Stamps taken from the clock as it crosses an hour, a day, a month, a leap day and a year.
TEST(CodedTime, FollowsTheClockAcrossBoundaries) {
  // An empty setTo carries on from the moment the step before it reached, so the order of the
  // steps matters.
  struct Step {
    std::optional<LocalDateTime> setTo;
    std::uint32_t sleepMs;
    const char* coded;
    const char* readable;
  };
  // The unsigned factors are needed: 28 days are 2,419,200,000 ms, which fits 32 unsigned bits but
  // not a signed int. In the last three steps, 499 ms after 59.500 s is still second 59, and one
  // more millisecond starts the new year.
  const std::vector<Step> steps = {
      {LocalDateTime{2016, 1, 31, 9, 59, 30, 0}, 0, "16a31j59 ", "31 Jan 2016, 09:59:30"},
      {{}, 30'000, "16a31k00 ", "31 Jan 2016, 10:00:00"},
      {{}, 14u * 3600 * 1000, "16b01a00 ", "1 Feb 2016, 00:00:00"},
      {{}, 28u * 24 * 3600 * 1000, "16b29a00 ", "29 Feb 2016, 00:00:00"},
      {{}, 24u * 3600 * 1000, "16c01a00 ", "1 Mar 2016, 00:00:00"},
      {LocalDateTime{2016, 12, 31, 23, 59, 59, 500}, 0, "16l31x59 ", "31 Dec 2016, 23:59:59"},
      {{}, 499, "16l31x59 ", "31 Dec 2016, 23:59:59"},
      {{}, 1, "17a01a00 ", "1 Jan 2017, 00:00:00"},
  };
  qtm614::ScopedVirtualClock clock;
  for (const Step& step : steps) {
    if (step.setTo) clock->setLocalTime(*step.setTo);
    clock->sleepMs(step.sleepMs);
    expectStamps({{qtm614::localNow(), step.coded, step.readable}});
  }
}

}  // namespace
