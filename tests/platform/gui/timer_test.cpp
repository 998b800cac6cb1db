// Timers: ticks at their interval, ticks missed while the program is busy arrive as one, and
// ticks go on inside a modal box's loop.

#include "platform/gui/timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui_fixture.h"
#include "platform/clock/clock.h"

namespace gui_tests {
namespace {

constexpr qtm614::LayoutRow kRows[] = {
    {.name = "tiTick",
     .kind = qtm614::ControlKind::Timer,
     .intervalMs = 1000,
     .enabled = false,
     .handler = "tiTickTimer"},
};
constexpr qtm614::FormLayout kLayout{
    .name = "Timers", .caption = "", .bounds = {0, 0, 10, 10}, .rows = kRows};

class TimerTest : public GuiFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        form.build({.events = {{"tiTickTimer", [this] { onTick(); }}}, .close = {}}).empty());
  }
  void onTick() {
    ticksAtMs.push_back(qtm614::steadyMicros() / 1000);
    const std::uint32_t busy = busyMs;
    busyMs = 0;
    if (busy > 0) qtm614::sleepMs(busy);
  }
  qtm614::Timer& timer() { return form.control<qtm614::Timer>("tiTick"); }

  TestForm form{kLayout};
  std::vector<std::int64_t> ticksAtMs;
  std::uint32_t busyMs = 0;  // how long the next tick's handler holds the program
};

TEST_F(TimerTest, TicksAtItsIntervalFromTheMomentItIsSwitchedOn) {
  ui.runFor(1500);
  EXPECT_TRUE(ticksAtMs.empty()) << "off in its layout row";
  timer().setEnabled(true);
  ui.runFor(3200);
  EXPECT_EQ(ticksAtMs, (std::vector<std::int64_t>{2500, 3500, 4500}));
  timer().setInterval(500);  // starts the interval again
  ui.runFor(1000);
  EXPECT_EQ(ticksAtMs.back(), 5700);
  timer().setEnabled(false);
  ui.runFor(3000);
  EXPECT_EQ(ticksAtMs.size(), 5u);
  timer().setInterval(0);
  timer().setEnabled(true);
  ui.runFor(3000);
  EXPECT_EQ(ticksAtMs.size(), 5u) << "an interval of 0 never ticks";
}

TEST_F(TimerTest, TicksThatFallDueWhileTheProgramIsBusyArriveAsOne) {
  timer().setEnabled(true);
  busyMs = 3500;  // the first tick's handler holds the program for three and a half intervals
  ui.runFor(1000);
  ui.runFor(1000);
  // One late tick at the first pump after the handler, then the interval again from there.
  EXPECT_EQ(ticksAtMs, (std::vector<std::int64_t>{1000, 4500, 5500}));
}

TEST_F(TimerTest, TicksGoOnInsideAModalBox) {
  timer().setEnabled(true);
  ui.setBoxesAnswerAtOnce(false);
  clock->afterMs(3100, [this] { ui.answerBox(); });
  qtm614::showModalMessage("still ticking?");
  EXPECT_EQ(ticksAtMs, (std::vector<std::int64_t>{1000, 2000, 3000}));
}

}  // namespace
}  // namespace gui_tests
