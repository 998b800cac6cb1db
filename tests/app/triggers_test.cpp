// The reading triggers on the simulated network 1: the take-one button, the repetition toggle,
// the repeat timer's ticks and interval, settings edits while repetition runs, and the unused
// wait timer.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "reading_support.h"

namespace reading_tests {
namespace {

using qtm614::tmex::ScriptedPort;

// Fixture for single triggers on a session that is already open. Unlike the start-up path, opening
// here takes no reading, so the first trigger in a test counts cycle 1.
class Triggers : public ReadingFixture {
 protected:
  // A failed ASSERT in here leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to stop the test as well. The calls are cleared last, which makes index 0 the first call of
  // the trigger under test.
  void openNetwork1(const std::string& secs = "1") {
    Settings s;
    s.secs = secs;
    open(s);
    ASSERT_TRUE(w().boStartParamsOkay);
    ASSERT_TRUE(w().buTakeTture->isEnabled());
    port.clearCalls();
  }
  // Repetition shows in four places that must agree: the flag, the timer, the toggle's caption and
  // the disabled take-one button. A test of the flag alone would miss a timer left running.
  bool repeating() {
    return w().boReadingRepeatedly && w().tiReadRepeatedly->isEnabled() &&
           text(w().buReadRepeatedlyToggle) == kBuLableReadRepeatedlyTurnOff &&
           !w().buTakeTture->isEnabled();
  }
  // The take-one button is left out on purpose: it is enabled after a toggle-off but disabled
  // after a port edit, and repetition is off in both cases.
  bool notRepeating() {
    return !w().boReadingRepeatedly && !w().tiReadRepeatedly->isEnabled() &&
           text(w().buReadRepeatedlyToggle) == kBuLableReadRepeatedlyTurnOn;
  }

  ScriptedPort port;  // records every call
};

enum class Trigger { TakeOne, Tick, ToggleOn };

struct TriggerCase {
  const char* name;
  Trigger trigger;
};

class TriggerOrderTest : public Triggers, public ::testing::WithParamInterface<TriggerCase> {};

// Each trigger counts its cycle, then pumps once, then reads: a message posted before the trigger
// is handed over after the count and before any bus call.
TEST_P(TriggerOrderTest, CountsACycleThenPumpsBeforeTheBus) {
  ASSERT_NO_FATAL_FAILURE(openNetwork1());
  // A tick presupposes repetition. Switching it on takes a reading and counts a cycle, so the
  // baseline and the second clearing of the calls come after it.
  if (GetParam().trigger == Trigger::Tick) w().buReadRepeatedlyToggleClick();
  const int cyclesBefore = w().liCycles;
  port.clearCalls();
  // 99 and -1 are values the expectations can't accept, so the test also fails if the posted
  // message is never handed over.
  std::size_t callsWhenPumped = 99;
  int cyclesWhenPumped = -1;
  // The message waits in the queue until the trigger pumps, and then records how far the trigger
  // has got.
  ui.post([&] {
    callsWhenPumped = port.calls().size();
    cyclesWhenPumped = w().liCycles;
  });

  switch (GetParam().trigger) {
    case Trigger::TakeOne:
      w().buTakeTtureClick();
      break;
    case Trigger::Tick:
      w().tiReadRepeatedlyTimer();
      break;
    case Trigger::ToggleOn:
      w().buReadRepeatedlyToggleClick();
      break;
  }

  EXPECT_EQ(cyclesWhenPumped, cyclesBefore + 1);
  EXPECT_EQ(callsWhenPumped, 0u);
  // The count is checked again after the reading: the cycle is counted once, before the bus is
  // used, and not again at the end.
  EXPECT_EQ(w().liCycles, cyclesBefore + 1);
  EXPECT_EQ(entriesFrom(port, 0), fullCycle());
}

INSTANTIATE_TEST_SUITE_P(Triggers, TriggerOrderTest,
                         ::testing::Values(TriggerCase{"TakeOne", Trigger::TakeOne},
                                           TriggerCase{"Tick", Trigger::Tick},
                                           TriggerCase{"ToggleOn", Trigger::ToggleOn}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Triggers, TakeOneReadsAndDisplays) {
  ASSERT_NO_FATAL_FAILURE(openNetwork1());

  w().buTakeTtureClick();

  EXPECT_EQ(text(w().laCycles), "Cycles done:1");
  EXPECT_EQ(entriesFrom(port, 0), fullCycle());
  const auto lines = readingLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], lineForRawValues(lines[1]));
  // The temperature field holds kNoReading after a failed reading, so a different value shows that
  // this one succeeded.
  EXPECT_NE(w().liTmp, kNoReading);
}

TEST_F(Triggers, ToggleOnReadsWithoutDisplayingAndTheFirstTickDisplays) {
  ASSERT_NO_FATAL_FAILURE(openNetwork1());

  w().buReadRepeatedlyToggleClick();

  EXPECT_EQ(text(w().laCycles), "Cycles done:1");
  EXPECT_EQ(entriesFrom(port, 0), fullCycle());
  // The toggle's reading uses the bus in full but shows no temperature. The tick after it adds a
  // raw line and a temperature line, which makes 3.
  ASSERT_EQ(readingLines().size(), 1u) << "only the raw-values line";
  EXPECT_EQ(readingLines()[0].rfind("^^^The raw values from the chip were: ", 0), 0u);
  EXPECT_TRUE(repeating());
  EXPECT_TRUE(w().buReadRepeatedlyToggle->isEnabled());
  EXPECT_EQ(w().tiReadRepeatedly->interval(), 1000);

  w().tiReadRepeatedlyTimer();

  EXPECT_EQ(text(w().laCycles), "Cycles done:2");
  const auto lines = readingLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], lineForRawValues(lines[1]));
  EXPECT_TRUE(repeating());
}

// The same handler switches both ways, and only the way on reads. The count stays at the 1 from
// switching on, and the recorded calls stay empty.
TEST_F(Triggers, ToggleOffTakesNoReadingAndCountsNoCycle) {
  ASSERT_NO_FATAL_FAILURE(openNetwork1());
  w().buReadRepeatedlyToggleClick();
  port.clearCalls();
  const auto linesBefore = readingLines();

  w().buReadRepeatedlyToggleClick();

  EXPECT_TRUE(notRepeating());
  EXPECT_TRUE(w().buTakeTture->isEnabled());
  EXPECT_EQ(text(w().laCycles), "Cycles done:1");
  EXPECT_TRUE(port.calls().empty());
  EXPECT_EQ(readingLines(), linesBefore);
}

struct IntervalCase {
  std::string secs;
  int intervalMs;
};

class IntervalTest : public Triggers, public ::testing::WithParamInterface<IntervalCase> {};

// The largest case, 65535 s, gives 65,535,000 ms: far beyond 16 bits but well within a signed
// 32-bit interval.
TEST_P(IntervalTest, IsTheSecondsTimesAThousandIn32Bits) {
  ASSERT_NO_FATAL_FAILURE(openNetwork1(GetParam().secs));
  w().buReadRepeatedlyToggleClick();
  EXPECT_EQ(w().tiReadRepeatedly->interval(), GetParam().intervalMs);
}

// The prefix turns the seconds into names such as s7.
INSTANTIATE_TEST_SUITE_P(Seconds, IntervalTest,
                         ::testing::Values(IntervalCase{"1", 1000}, IntervalCase{"7", 7000},
                                           IntervalCase{"65535", 65535000}),
                         [](const auto& info) { return "s" + info.param.secs; });

// The wait and the seconds are text, as they are typed into the settings; the count is what one
// minute of virtual time should hold.
struct RateCase {
  const char* name;
  std::string waitMs;
  std::string secs;
  int readingsInAMinute;
};

class RepetitionRateTest : public Triggers, public ::testing::WithParamInterface<RateCase> {};

// A tick that falls due during a reading runs as soon as that reading has ended: readings that
// last longer than the interval follow each other back to back (1050 ms for the allowance of
// 1000 ms), and shorter ones keep the interval.
TEST_P(RepetitionRateTest, ReadingsInAMinute) {
  Settings s;
  s.waitMs = GetParam().waitMs;
  s.secs = GetParam().secs;
  open(s);
  ASSERT_TRUE(w().boStartParamsOkay);
  w().buReadRepeatedlyToggleClick();
  ASSERT_TRUE(repeating());
  // Both baselines follow the switch-on, so the toggle's own reading, which shows one line instead
  // of two, stays out of the sums.
  const int cyclesBefore = w().liCycles;
  const std::size_t linesBefore = readingLines().size();

  ui.runFor(60'000);

  const int readings = w().liCycles - cyclesBefore;
  RecordProperty("readings_in_a_minute", readings);
  // One reading either way is allowed because a reading may straddle the start or the end of the
  // minute.
  EXPECT_NEAR(readings, GetParam().readingsInAMinute, 1);
  // A failed reading counts a cycle but adds no lines, so this equality holds only if all of them
  // were good.
  EXPECT_EQ(readingLines().size() - linesBefore, 2u * static_cast<std::size_t>(readings))
      << "every reading good and displayed";
  EXPECT_TRUE(repeating());
}

// 60,000 / 1050 is about 57 when readings run back to back. With the shorter wait the 1000 ms
// interval decides and gives 60, and with two seconds between reads it gives 30.
INSTANTIATE_TEST_SUITE_P(
    Timings, RepetitionRateTest,
    ::testing::Values(RateCase{"ReadingLongerThanTheInterval", "1000", "1", 57},
                      RateCase{"ReadingShorterThanTheInterval", "800", "1", 60},
                      RateCase{"IntervalLongerThanTheReading", "1000", "2", 30}),
    [](const auto& info) { return std::string(info.param.name); });

// The interval is set when repetition is switched on. The edit leaves the running timer at 2000
// ms; the first of the two clicks switches off, the second switches on again and picks up 5000 ms.
TEST_F(Triggers, SecondsEditedWhileRepeatingApplyFromTheNextSwitchOn) {
  ASSERT_NO_FATAL_FAILURE(openNetwork1("2"));
  w().buReadRepeatedlyToggleClick();
  w().eSecsBtwReads->setText("5");
  EXPECT_EQ(w().tiReadRepeatedly->interval(), 2000);
  w().buReadRepeatedlyToggleClick();
  w().buReadRepeatedlyToggleClick();
  EXPECT_EQ(w().tiReadRepeatedly->interval(), 5000);
}

TEST_F(Triggers, FailedTickCountsACycleAndAddsNoLine) {
  Settings s;
  // This adapter type leads to the scripted port itself instead of a simulated network.
  s.adapterType = std::to_string(ScriptedPort::kPortType);
  open(s);
  w().buReadRepeatedlyToggleClick();  // the scripted scratchpad is all $FF: a failed reading
  ASSERT_TRUE(repeating());
  const auto linesBefore = readingLines();

  w().tiReadRepeatedlyTimer();

  // One cycle from the switch-on and one from the tick, although both readings failed.
  EXPECT_EQ(text(w().laCycles), "Cycles done:2");
  EXPECT_EQ(w().liTmp, kNoReading);
  EXPECT_EQ(readingLines(), linesBefore);
  EXPECT_TRUE(repeating()) << "repetition goes on after a failed reading";
}

struct PortEdit {
  const char* name;
  // A pointer to member, because the parameters are made before a test has a window; it is
  // resolved against the live window in the test.
  qtm614::EditBox* Tqtm614f1::*box;
  std::string typed;  // still the working value of network 1
  std::string failing;
};

class PortEditTest : public Triggers, public ::testing::WithParamInterface<PortEdit> {};

// Repetition stops, and both reading buttons stay disabled until "< < < Try these settings" works.
TEST_P(PortEditTest, StopsRepetitionAndDisablesBothButtonsUntilASessionStarts) {
  const PortEdit& e = GetParam();
  ASSERT_NO_FATAL_FAILURE(openNetwork1());
  w().buReadRepeatedlyToggleClick();
  ASSERT_TRUE(repeating());
  qtm614::EditBox* box = w().*e.box;
  port.clearCalls();

  // The text changes but its number doesn't, as with 00 for 0: the edit itself stops repetition,
  // whatever the new value is worth.
  box->setText(e.typed);

  EXPECT_TRUE(notRepeating());
  EXPECT_FALSE(w().buTakeTture->isEnabled());
  EXPECT_FALSE(w().buReadRepeatedlyToggle->isEnabled());
  EXPECT_TRUE(port.calls().empty()) << "the edit takes no reading and touches no session";

  // First a try that must fail, to show that clicking the button isn't enough and the session has
  // to start.
  box->setText(e.failing);
  w().buTryGetGoingClick();
  ASSERT_EQ(programMessages().size(), 1u);
  EXPECT_FALSE(w().buTakeTture->isEnabled());
  EXPECT_FALSE(w().buReadRepeatedlyToggle->isEnabled());

  box->setText(e.typed);
  w().buTryGetGoingClick();
  EXPECT_TRUE(w().boStartParamsOkay);
  EXPECT_TRUE(w().buTakeTture->isEnabled());
  EXPECT_TRUE(w().buReadRepeatedlyToggle->isEnabled());
  // The successful try enables the toggle but leaves repetition for the user to switch on.
  EXPECT_TRUE(notRepeating()) << "a session start does not switch repetition on";
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, PortEditTest,
    ::testing::Values(PortEdit{"AdapterType", &Tqtm614f1::eAdapterType, "00", "99"},
                      PortEdit{"PortNumber", &Tqtm614f1::ePortNum, "01", "42"}),
    [](const auto& info) { return std::string(info.param.name); });

struct WaitTimerTick {
  std::int16_t before;
  std::int16_t after;
};

// Built on the plain fixture: the countdown needs the window but no session and no recording port.
class WaitTimerTest : public ReadingFixture, public ::testing::WithParamInterface<WaitTimerTick> {};

TEST_P(WaitTimerTest, CountsDownInSixteenBitsAndPumpsOnce) {
  makeWindows();
  w().siWaitABitTimeouts = GetParam().before;
  bool pumped = false;
  ui.post([&] { pumped = true; });

  w().tiWaitTimerTimer();

  EXPECT_EQ(w().siWaitABitTimeouts, GetParam().after);
  EXPECT_TRUE(pumped);
  // The handler is called directly and must not enable its own timer.
  EXPECT_FALSE(w().tiWaitTimer->isEnabled());
}

// The count doesn't stop at zero but goes on to -1, and the lowest 16-bit value wraps round to the
// highest, -32768 to 32767.
INSTANTIATE_TEST_SUITE_P(Counts, WaitTimerTest,
                         ::testing::Values(WaitTimerTick{5, 4}, WaitTimerTick{0, -1},
                                           WaitTimerTick{-32768, 32767}));

}  // namespace
}  // namespace reading_tests
