// Handlers that arrive during a reading's conversion wait, handed over by its message pump: a
// trigger that would start a reading is ignored, switching repetition off acts, "< < < Try these
// settings" waits for the reading's end, and Quit closes at once and ends the reading.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "reading_support.h"

namespace reading_tests {
namespace {

using qtm614::tmex::ScriptedPort;

enum class Reading { TakeOne, Tick, ToggleOn };
enum class Delivery { TakeOneClick, ToggleClick, Tick, AdapterEdit, PortEdit };

struct ReentryCase {
  const char* name;
  Reading reading;
  Delivery delivery;
  int cyclesAdded;
  std::size_t linesAdded;  // lines of the readings window
  bool repeatingAfter;
  bool takeOneEnabledAfter;
  bool toggleEnabledAfter;
};

class Reentry : public ReadingFixture {
 protected:
  // The repeat timer's own ticks fall due long after the readings under test.
  void openNetwork1() {
    Settings s;
    s.secs = "5";
    open(s);
    ASSERT_TRUE(w().boStartParamsOkay);
  }
  void startRepeating() {
    w().buReadRepeatedlyToggleClick();
    ASSERT_TRUE(w().boReadingRepeatedly);
  }
  // Schedules what to deliver at 400 ms, inside the third nap of the wait.
  void deliverDuringTheWait(Delivery d) {
    clock->afterMs(400, [this, d] {
      switch (d) {
        case Delivery::TakeOneClick:
          // A disabled button ignores clicks; the handler is what is under test here.
          ui.post([this] { w().buTakeTtureClick(); });
          break;
        case Delivery::ToggleClick:
          postClick(w().buReadRepeatedlyToggle);
          break;
        case Delivery::Tick:
          ui.post([this] { w().tiReadRepeatedlyTimer(); });
          break;
        case Delivery::AdapterEdit:
          postText(w().eAdapterType, "00");
          break;
        case Delivery::PortEdit:
          postText(w().ePortNum, "01");
          break;
      }
    });
  }
  void runReading(Reading r) {
    switch (r) {
      case Reading::TakeOne:
        w().buTakeTtureClick();
        break;
      case Reading::Tick:
        w().tiReadRepeatedlyTimer();
        break;
      case Reading::ToggleOn:
        w().buReadRepeatedlyToggleClick();
        break;
    }
  }

  ScriptedPort port;  // records every call
};

class ReentryTest : public Reentry, public ::testing::WithParamInterface<ReentryCase> {};

TEST_P(ReentryTest, DuringTheWait) {
  const ReentryCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(openNetwork1());
  if (c.reading == Reading::Tick) {
    ASSERT_NO_FATAL_FAILURE(startRepeating());
  }
  const int cyclesBefore = w().liCycles;
  const std::uint64_t sleepsBefore = clock->sleepCount();
  const std::size_t linesBefore = readingLines().size();
  port.clearCalls();
  deliverDuringTheWait(c.delivery);

  runReading(c.reading);

  EXPECT_EQ(w().liCycles - cyclesBefore, c.cyclesAdded);
  EXPECT_EQ(readingLines().size() - linesBefore, c.linesAdded);
  EXPECT_EQ(entriesFrom(port, 0), fullCycle()) << "one reading, complete, on the bus";
  EXPECT_NE(w().liTmp, kNoReading);
  EXPECT_EQ(w().boReadingRepeatedly, c.repeatingAfter);
  EXPECT_EQ(w().tiReadRepeatedly->isEnabled(), c.repeatingAfter);
  EXPECT_EQ(text(w().buReadRepeatedlyToggle),
            c.repeatingAfter ? kBuLableReadRepeatedlyTurnOff : kBuLableReadRepeatedlyTurnOn);
  EXPECT_EQ(w().buTakeTture->isEnabled(), c.takeOneEnabledAfter);
  EXPECT_EQ(w().buReadRepeatedlyToggle->isEnabled(), c.toggleEnabledAfter);
  EXPECT_EQ(clock->sleepCount() - sleepsBefore, 6u) << "the wait was not cut short";
  EXPECT_TRUE(messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Deliveries, ReentryTest,
    ::testing::Values(
        // Triggers that would start a second reading are ignored: no cycle, no bus call.
        ReentryCase{"TakeOneClickInTakeOne", Reading::TakeOne, Delivery::TakeOneClick, 1, 2, false,
                    true, true},
        ReentryCase{"ToggleOnInTakeOne", Reading::TakeOne, Delivery::ToggleClick, 1, 2, false, true,
                    true},
        ReentryCase{"TickInTakeOne", Reading::TakeOne, Delivery::Tick, 1, 2, false, true, true},
        ReentryCase{"TakeOneClickInTick", Reading::Tick, Delivery::TakeOneClick, 1, 2, true, false,
                    true},
        ReentryCase{"ToggleOnInToggleOn", Reading::ToggleOn, Delivery::ToggleClick, 1, 1, true,
                    false, true},
        // Repetition was off when this tick came: it is not remembered for the repetition to come.
        ReentryCase{"TickInToggleOn", Reading::ToggleOn, Delivery::Tick, 1, 1, true, false, true},
        // Switching repetition off acts at once; the running reading goes on and is shown.
        ReentryCase{"ToggleOffInTick", Reading::Tick, Delivery::ToggleClick, 1, 2, false, true,
                    true},
        ReentryCase{"AdapterEditInTick", Reading::Tick, Delivery::AdapterEdit, 1, 2, false, false,
                    false},
        ReentryCase{"PortEditInTick", Reading::Tick, Delivery::PortEdit, 1, 2, false, false, false},
        ReentryCase{"AdapterEditInTakeOne", Reading::TakeOne, Delivery::AdapterEdit, 1, 2, false,
                    false, false},
        // An edit during the toggle's own reading: repetition is not switched on behind it.
        ReentryCase{"AdapterEditInToggleOn", Reading::ToggleOn, Delivery::AdapterEdit, 1, 1, false,
                    false, false}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Meanwhile { Nothing, SecondTick, ToggleOff, PortEdit };

struct RememberedTickCase {
  const char* name;
  Meanwhile meanwhile;  // at 600 ms, after the tick at 400 ms
  int readings;
};

class RememberedTickTest : public Reentry,
                           public ::testing::WithParamInterface<RememberedTickCase> {};

// A tick that falls due during a tick's reading is remembered, at most one, and runs as soon as
// that reading has ended, at the message loop's next turn (1 ms on); it is dropped when
// repetition went off meanwhile.
TEST_P(RememberedTickTest, RunsWhenTheReadingEndsUnlessRepetitionWentOff) {
  const RememberedTickCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(openNetwork1());
  ASSERT_NO_FATAL_FAILURE(startRepeating());
  const int cyclesBefore = w().liCycles;
  const std::size_t linesBefore = readingLines().size();
  const std::int64_t startMicros = clock->steadyMicros();
  port.clearCalls();
  deliverDuringTheWait(Delivery::Tick);
  clock->afterMs(600, [this, &c] {
    switch (c.meanwhile) {
      case Meanwhile::Nothing:
        break;
      case Meanwhile::SecondTick:
        ui.post([this] { w().tiReadRepeatedlyTimer(); });
        break;
      case Meanwhile::ToggleOff:
        postClick(w().buReadRepeatedlyToggle);
        break;
      case Meanwhile::PortEdit:
        postText(w().ePortNum, "01");
        break;
    }
  });

  w().tiReadRepeatedlyTimer();

  EXPECT_EQ(w().liCycles - cyclesBefore, 1) << "not run from inside the ending reading";
  ui.runFor(1);
  EXPECT_EQ(w().liCycles - cyclesBefore, c.readings);
  // Six naps of 150 ms each, and the loop's turn between the readings.
  EXPECT_EQ(clock->steadyMicros() - startMicros, std::int64_t{900'000} * c.readings + 1000);
  ui.runFor(2000);  // the repeat timer itself falls due only later
  EXPECT_EQ(w().liCycles - cyclesBefore, c.readings);
  EXPECT_EQ(readingLines().size() - linesBefore, 2u * static_cast<std::size_t>(c.readings));
  std::vector<EntryPoint> expected;
  for (int i = 0; i < c.readings; ++i) {
    const std::vector<EntryPoint> cycle = fullCycle();
    expected.insert(expected.end(), cycle.begin(), cycle.end());
  }
  EXPECT_EQ(entriesFrom(port, 0), expected);
  EXPECT_TRUE(messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Ticks, RememberedTickTest,
                         ::testing::Values(RememberedTickCase{"OneTick", Meanwhile::Nothing, 2},
                                           RememberedTickCase{"TwoTicksAreRememberedAsOne",
                                                              Meanwhile::SecondTick, 2},
                                           RememberedTickCase{"DroppedWhenTheToggleStopsRepetition",
                                                              Meanwhile::ToggleOff, 1},
                                           RememberedTickCase{"DroppedWhenAPortEditStopsRepetition",
                                                              Meanwhile::PortEdit, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Reentry, RememberedTickIsDroppedWhenClosingBegan) {
  startUp(Settings{});
  ASSERT_TRUE(w().boReadingRepeatedly);
  port.clearCalls();
  deliverDuringTheWait(Delivery::Tick);
  clock->afterMs(600, [this] { postClick(w().buQuit); });

  w().tiReadRepeatedlyTimer();
  ui.runFor(2000);

  EXPECT_TRUE(w().isClosed());
  const std::vector<EntryPoint> full = fullCycle();
  std::vector<EntryPoint> expected(full.begin(), full.begin() + 4);
  expected.push_back(EntryPoint::EndSession);
  EXPECT_EQ(entriesFrom(port, 0), expected) << "no bus call after the session's end";
}

// A tick and a failing "< < < Try these settings" (network 8's adapter has fallen silent) arrive
// in one reading: the try runs when the reading has ended, switches repetition off, and the
// remembered tick is dropped, so nothing reads with the failed handle.
TEST_F(Reentry, RememberedTickIsDroppedWhenTheDeferredTryFails) {
  Settings s;
  s.port = "8";
  s.secs = "5";
  open(s);
  ASSERT_TRUE(w().boStartParamsOkay);
  ASSERT_NO_FATAL_FAILURE(startRepeating());
  for (int tick = 0; tick < 5 && verbose().at(0).find("-12") == std::string::npos; ++tick) {
    w().tiReadRepeatedlyTimer();
  }
  ASSERT_EQ(verbose().at(0), "TMStrongAccess call returned error code -12");
  const int cyclesBefore = w().liCycles;
  port.clearCalls();
  // The trigger's own message pump hands both over, inside the reading.
  ui.post([this] { w().tiReadRepeatedlyTimer(); });
  postClick(w().buTryGetGoing);

  w().tiReadRepeatedlyTimer();
  ui.runFor(2000);

  ASSERT_EQ(messages().size(), 1u);
  EXPECT_FALSE(w().boStartParamsOkay);
  EXPECT_FALSE(w().boReadingRepeatedly);
  EXPECT_FALSE(w().tiReadRepeatedly->isEnabled());
  EXPECT_EQ(w().liCycles - cyclesBefore, 1);
  EXPECT_EQ(port.count(EntryPoint::Rom), 1u) << "the one reading's addressing only";
  EXPECT_EQ(port.count(EntryPoint::StartSession), 1u);
}

TEST_F(Reentry, TryTheseSettingsIsDeferredUntilTheReadingHasEnded) {
  ASSERT_NO_FATAL_FAILURE(openNetwork1());
  port.clearCalls();
  std::size_t sessionsDuringTheWait = 99;
  clock->afterMs(400, [this] { postClick(w().buTryGetGoing); });
  clock->afterMs(800, [&] { sessionsDuringTheWait = port.count(EntryPoint::StartSession); });

  w().buTakeTtureClick();

  EXPECT_EQ(sessionsDuringTheWait, 0u);
  std::vector<EntryPoint> expected = fullCycle();
  expected.push_back(EntryPoint::StartSession);
  expected.push_back(EntryPoint::Setup);
  EXPECT_EQ(entriesFrom(port, 0), expected);
  EXPECT_EQ(verbose().at(0), "PortNum and/or AdapterType changed.");
  EXPECT_NE(w().liTmp, kNoReading);
  EXPECT_EQ(readingLines().size(), 2u);
  EXPECT_TRUE(w().buTakeTture->isEnabled());
}

TEST_F(Reentry, SeveralTryClicksInOneReadingStartOneSessionAfterIt) {
  ASSERT_NO_FATAL_FAILURE(openNetwork1());
  port.clearCalls();
  clock->afterMs(200, [this] { postClick(w().buTryGetGoing); });
  clock->afterMs(500, [this] { postClick(w().buTryGetGoing); });

  w().buTakeTtureClick();

  EXPECT_EQ(port.count(EntryPoint::StartSession), 1u);
  EXPECT_EQ(port.calls().at(fullCycle().size()).entry, EntryPoint::StartSession);
}

struct QuitCase {
  const char* name;
  Reading reading;
};

class QuitTest : public Reentry, public ::testing::WithParamInterface<QuitCase> {};

// Quit closes at once; the wait ends at its next nap and the reading makes no further bus call.
TEST_P(QuitTest, ClosesAtOnceAndTheReadingEndsWithoutABusCall) {
  startUp(Settings{});
  ASSERT_TRUE(w().boSessionValid);
  if (GetParam().reading != Reading::Tick) w().buReadRepeatedlyToggleClick();  // off
  port.clearCalls();
  const std::uint64_t sleepsBefore = clock->sleepCount();
  const std::size_t linesBefore = readingLines().size();
  clock->afterMs(400, [this] { postClick(w().buQuit); });

  runReading(GetParam().reading);

  EXPECT_EQ(w().liTmp, kNoReading);
  EXPECT_EQ(clock->sleepCount() - sleepsBefore, 3u);
  EXPECT_TRUE(w().isClosed());
  EXPECT_EQ(messages(), std::vector<std::string>{"(Tmp for debugging) \"FormClose\" executed."});
  // The first half of the reading, then the session's end, and nothing after it.
  const std::vector<EntryPoint> full = fullCycle();
  std::vector<EntryPoint> expected(full.begin(), full.begin() + 4);
  expected.push_back(EntryPoint::EndSession);
  EXPECT_EQ(entriesFrom(port, 0), expected);
  EXPECT_EQ(readingLines().size(), linesBefore) << "nothing displayed";
  EXPECT_FALSE(w().tiReadRepeatedly->isEnabled());
  // Nothing starts a reading once closing has begun.
  w().buTakeTtureClick();
  w().tiReadRepeatedlyTimer();
  w().buTryGetGoingClick();
  EXPECT_EQ(entriesFrom(port, 0), expected);
}

INSTANTIATE_TEST_SUITE_P(Readings, QuitTest,
                         ::testing::Values(QuitCase{"TakeOne", Reading::TakeOne},
                                           QuitCase{"Tick", Reading::Tick},
                                           QuitCase{"ToggleOn", Reading::ToggleOn}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Reentry, QuitDuringTheStartUpsReadingNeverSwitchesRepetitionOn) {
  writeSettingsLines(qtm614::testing::simulatedNetwork1Settings());
  makeWindows();
  clock->afterMs(400, [this] { postClick(w().buQuit); });

  showWindows();

  EXPECT_TRUE(w().isClosed());
  EXPECT_FALSE(w().boReadingRepeatedly);
  EXPECT_FALSE(w().tiReadRepeatedly->isEnabled());
  EXPECT_EQ(text(w().laCycles), "Cycles done:1");
  EXPECT_TRUE(readingLines().empty());
  EXPECT_EQ(port.count(EntryPoint::StrongAccess), 1u);
  EXPECT_EQ(port.calls().back().entry, EntryPoint::EndSession);
}

struct StartUpEdit {
  const char* name;
  qtm614::EditBox* Tqtm614f1::*box;
  std::string typed;  // still the working value of network 1
};

class StartUpEditTest : public Reentry, public ::testing::WithParamInterface<StartUpEdit> {};

// The edit disables the toggle during the start-up's first reading; the start-up's toggle reading
// still runs and is counted, but repetition, which the disabled toggle could not stop, stays off.
TEST_P(StartUpEditTest, AnEditDuringTheFirstReadingLeavesRepetitionOff) {
  const StartUpEdit& e = GetParam();
  writeSettingsLines(qtm614::testing::simulatedNetwork1Settings());
  makeWindows();
  clock->afterMs(400, [this, &e] { postText(w().*e.box, e.typed); });

  showWindows();

  EXPECT_FALSE(w().boReadingRepeatedly);
  EXPECT_FALSE(w().tiReadRepeatedly->isEnabled());
  EXPECT_EQ(text(w().buReadRepeatedlyToggle), kBuLableReadRepeatedlyTurnOn);
  EXPECT_FALSE(w().buReadRepeatedlyToggle->isEnabled());
  EXPECT_FALSE(w().buTakeTture->isEnabled());
  EXPECT_EQ(text(w().laCycles), "Cycles done:2");
  EXPECT_EQ(port.count(EntryPoint::StrongAccess), 2u);
  // Nothing reads by itself afterwards.
  const std::size_t callsBefore = port.calls().size();
  ui.runFor(5000);
  EXPECT_EQ(port.calls().size(), callsBefore);
}

INSTANTIATE_TEST_SUITE_P(Boxes, StartUpEditTest,
                         ::testing::Values(StartUpEdit{"AdapterType", &Tqtm614f1::eAdapterType,
                                                       "00"},
                                           StartUpEdit{"PortNumber", &Tqtm614f1::ePortNum, "01"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StartUpTry {
  const char* name;
  std::string port;
};

class StartUpTryTest : public Reentry, public ::testing::WithParamInterface<StartUpTry> {};

// The port is edited during the start-up's first reading and "< < < Try these settings" pressed;
// the try runs when that reading has ended and fails. The session the start-up opened is no
// longer the one in use, so the start-up does not go on with the toggle and its reading.
TEST_P(StartUpTryTest, AFailedTryDuringTheFirstReadingEndsTheStartUp) {
  writeSettingsLines(qtm614::testing::simulatedNetwork1Settings());
  makeWindows();
  clock->afterMs(400, [this] {
    postText(w().ePortNum, GetParam().port);
    postClick(w().buTryGetGoing);
  });

  showWindows();

  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].rfind("Encountered Error code: ", 0), 0u);
  EXPECT_TRUE(w().boSessionValid);
  EXPECT_FALSE(w().boStartParamsOkay);
  EXPECT_EQ(text(w().laCycles), "Cycles done:1");
  EXPECT_EQ(port.count(EntryPoint::Rom), 2u) << "only the first reading's two addressings";
  for (const std::string& line : verbose()) {
    EXPECT_EQ(line.find("TMRom call returned an error"), std::string::npos) << line;
  }
  EXPECT_FALSE(w().boReadingRepeatedly);
  EXPECT_FALSE(w().tiReadRepeatedly->isEnabled());
  EXPECT_FALSE(w().buTakeTture->isEnabled());
  EXPECT_FALSE(w().buReadRepeatedlyToggle->isEnabled());
  EXPECT_EQ(readingLines().size(), 2u) << "the first reading, displayed";
}

INSTANTIATE_TEST_SUITE_P(Ports, StartUpTryTest,
                         ::testing::Values(StartUpTry{"PortWithoutNetwork", "0"},
                                           StartUpTry{"ShortedNetwork9", "9"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reading_tests
