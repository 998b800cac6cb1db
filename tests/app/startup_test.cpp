// The start-up at the first activation and "< < < Try these settings", on the simulated networks.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "reading_support.h"

namespace reading_tests {
namespace {

using qtm614::tmex::ScriptedPort;

// Both panes list their newest line first, and the concise pane numbers its lines. The start-up
// posts its result before this version line, so the version line stands on top, as 2: in the
// concise pane and without number or stamp in the verbose one.
constexpr char kVersionLine[] = "Version of Tmex_Support unit used in this is: 29 Aug 16**B**";
// This text and the verbose one below hold no stamp, because the two panes stamp differently; the
// expectations put the matching stamp in front.
constexpr char kStartedConcise[] = "- App started ok. (loc16825b)";
constexpr char kStartedVerbose[] = "- Application started properly. (loc16825c)";
// The two stamps of the virtual clock's 28 Aug 2016, 12:04:05.
constexpr char kCodedStamp[] = "16h28m04 ";
// Unlike the coded stamp this one has no trailing space, so a pane text follows the seconds
// directly, as in "12:04:05- Application started properly."
constexpr char kReadableStamp[] = "28 Aug 2016, 12:04:05";

// Fixture for starts through the real activation path. The recording port lets a test count the
// calls by entry point, and the fixed local time makes the stamped pane lines comparable as whole
// strings.
class StartUp : public ReadingFixture {
 protected:
  void SetUp() override {
    // The base set-up runs first, so the local time set next is the one in force when a test
    // starts the program.
    ReadingFixture::SetUp();
    clock->setLocalTime({2016, 8, 28, 12, 4, 5, 0});
  }
  ScriptedPort port;  // records every call
};

// A good start runs one chain: open the session, take one reading as the button would, then click
// the toggle, which takes a reading of its own. That gives one StartSession, two StrongAccess
// calls and two cycles.
TEST_F(StartUp, OnNetworkOneShowsOneReadingAndSwitchesRepetitionOn) {
  startUp(Settings{});

  EXPECT_TRUE(w().boSessionValid);
  EXPECT_GT(w().liSessHdl, 0);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(concise(),
            (std::vector<std::string>{std::string("2: ") + kVersionLine,
                                      std::string("1: ") + kCodedStamp + kStartedConcise}));
  EXPECT_EQ(verbose(), (std::vector<std::string>{kVersionLine,
                                                 std::string(kReadableStamp) + kStartedVerbose}));
  // The take-one reading (raw values, then its temperature line above them), then the toggle's
  // reading, whose raw values are shown but whose temperature is not.
  const auto lines = readingLines();
  // Newest first: lines[0] is the toggle's raw values, lines[1] the take-one temperature, lines[2]
  // the raw values that temperature came from.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("^^^The raw values from the chip were: ", 0), 0u);
  EXPECT_EQ(lines[1], lineForRawValues(lines[2]));
  EXPECT_EQ(text(w().laCycles), "Cycles done:2");
  EXPECT_TRUE(w().boReadingRepeatedly);
  EXPECT_EQ(text(w().buReadRepeatedlyToggle), kBuLableReadRepeatedlyTurnOff);
  EXPECT_TRUE(w().buReadRepeatedlyToggle->isEnabled());
  // The take-one button is disabled while repetition runs; the toggle stays enabled so that
  // repetition can be stopped.
  EXPECT_FALSE(w().buTakeTture->isEnabled());
  EXPECT_TRUE(w().tiReadRepeatedly->isEnabled());
  EXPECT_EQ(w().tiReadRepeatedly->interval(), 1000);
  EXPECT_EQ(port.count(EntryPoint::StartSession), 1u);
  EXPECT_EQ(port.count(EntryPoint::StrongAccess), 2u);

  // Calling the handler directly gives exactly one tick without moving the clock. A displayed
  // reading adds a raw line and a temperature line, so 3 lines become 5 with the new temperature
  // on top.
  w().tiReadRepeatedlyTimer();

  const auto after = readingLines();
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after[0], lineForRawValues(after[1]));
  EXPECT_EQ(text(w().laCycles), "Cycles done:3");
  EXPECT_EQ(concise().size(), 2u) << "a good reading posts nothing";
}

// The start-up belongs to the first activation only. Activating either window again must not open
// a session, take a reading or post a line, so all four baselines are taken after the start-up has
// finished.
TEST_F(StartUp, LaterActivationsChangeNothing) {
  startUp(Settings{});
  const auto conciseBefore = concise();
  const auto verboseBefore = verbose();
  const auto linesBefore = readingLines();
  const std::size_t callsBefore = port.calls().size();

  w().toolkitActivated();
  readings().toolkitActivated();
  w().toolkitActivated();
  // 600 ms is less than the 1000 ms repeat interval; a longer run would let ordinary ticks add
  // calls and lines and hide what is tested here.
  ui.runFor(600);  // past the activation fallback as well

  EXPECT_EQ(concise(), conciseBefore);
  EXPECT_EQ(verbose(), verboseBefore);
  EXPECT_EQ(readingLines(), linesBefore);
  EXPECT_EQ(port.calls().size(), callsBefore);
  EXPECT_TRUE(w().boReadingRepeatedly);
}

// One start that must fail. The texts are expected three times over, in the box and in each pane,
// and the code twice, in the box and in the handle field.
struct FailingStart {
  const char* name;
  // When false, the windows are made and shown without any settings being supplied, and the
  // settings member is ignored.
  bool settingsFile;
  Settings settings;
  // A failing code need not be negative: the cases below use -201, 0 and 2.
  std::int32_t code;
  std::string conciseText;
  std::string verboseText;
};

// These four texts are compared character by character. The concise and verbose forms differ in
// their dots and spacing as well as in their first word, so one can't be derived from the other.
const char kStartFailedConcise[] =
    "consie ver of... Call of TMExtendedStartSession failed. Change Adapter/ Port/ Chip ID "
    "setting. Close. Restart.";
const char kStartFailedVerbose[] =
    "verbose ver of...Call of TMExtendedStartSession failed. Change Adapter/ Port/ Chip ID "
    "setting. Close. Restart.";
const char kSetupFailedConcise[] = "consie ver of... Call of TMSetup failed. Shutting down.";
const char kSetupFailedVerbose[] = "verbose ver of.... Call of TMSetup failed. Shutting down.";

// Changes only the adapter type and the port; the other settings keep their defaults.
Settings onPort(const std::string& adapterType, const std::string& port) {
  Settings s;
  s.adapterType = adapterType;
  s.port = port;
  return s;
}

class FailingStartTest : public StartUp, public ::testing::WithParamInterface<FailingStart> {};

TEST_P(FailingStartTest, ShowsTheFourLineBoxPostsBothPanesAndReadsNothing) {
  const FailingStart& c = GetParam();
  // The box comes first: the panes are still cleared and the handle not yet replaced.
  std::size_t paneLinesAtTheBox = 99;
  // 99 can't pass for a real result: if no box opened, the callback would never overwrite it and
  // the comparisons with 0 would fail.
  std::int32_t handleAtTheBox = 99;
  // The callback runs while the box is open, which is the only moment when the order of box, pane
  // lines and handle can be observed. It must be registered before the windows are shown.
  ui.onBoxOpen([&](const qtm614::HeadlessBackend::Box&) {
    paneLinesAtTheBox = concise().size() + verbose().size();
    handleAtTheBox = w().liSessHdl;
  });
  if (c.settingsFile) {
    startUp(c.settings);
  } else {
    makeWindows();
    showWindows();
  }

  // The library may open a box of its own before the program's, so the count is made on the
  // program's boxes.
  ASSERT_EQ(programMessages().size(), 1u);
  EXPECT_EQ(programMessages()[0],
            "Encountered Error code: " + std::to_string(c.code) +
                "\r Attempt to set up session failed.\rConcise message was: " + c.conciseText +
                "\rVerbose message was: " + c.verboseText + " Clsing now.");
  EXPECT_EQ(paneLinesAtTheBox, 0u);
  EXPECT_EQ(handleAtTheBox, 0);
  EXPECT_EQ(concise(),
            (std::vector<std::string>{std::string("2: ") + kVersionLine,
                                      "1: " + std::string(kCodedStamp) + c.conciseText}));
  EXPECT_EQ(verbose(), (std::vector<std::string>{kVersionLine, kReadableStamp + c.verboseText}));
  EXPECT_FALSE(w().boSessionValid);
  // The failing code stays in the handle field. With code 2 the handle is positive although no
  // session is valid, so validity has to be read from boSessionValid.
  EXPECT_EQ(w().liSessHdl, c.code);
  EXPECT_FALSE(w().buTakeTture->isEnabled());
  EXPECT_FALSE(w().buReadRepeatedlyToggle->isEnabled());
  EXPECT_TRUE(readingLines().empty());
  EXPECT_EQ(text(w().laCycles), "Cycles done:0");
  EXPECT_FALSE(w().boReadingRepeatedly);
  EXPECT_FALSE(w().tiReadRepeatedly->isEnabled());
  EXPECT_EQ(port.count(EntryPoint::Rom), 0u);
  EXPECT_FALSE(w().closingBegun) << "the program stays up after the box";
}

// The three cases fail at different stages: two while starting the session, with codes -201 and 0,
// and the shorted network in TMSetup, with code 2. The name becomes part of the test's name, so it
// may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Settings, FailingStartTest,
    ::testing::Values(
        FailingStart{"DefaultSettings", false, {}, -201, kStartFailedConcise, kStartFailedVerbose},
        FailingStart{"PortWithoutNetwork", true, onPort("0", "42"), 0, kStartFailedConcise,
                     kStartFailedVerbose},
        FailingStart{"ShortedNetwork9", true, onPort("0", "9"), 2, kSetupFailedConcise,
                     kSetupFailedVerbose}),
    [](const auto& info) { return std::string(info.param.name); });

// Network 3 opens but holds no chip: both start-up readings fail, after the version line.
TEST_F(StartUp, OnAnEmptyNetworkBothReadingsReportAfterTheVersionAndRepetitionGoesOn) {
  startUp(onPort("0", "3"));

  EXPECT_TRUE(w().boSessionValid);
  EXPECT_TRUE(messages().empty());
  // The coded stamp ends in a space and this text begins with one, so the expected line has two
  // spaces between them.
  const std::string notPresentConcise =
      std::string(kCodedStamp) + " at loc16823a TMStrongAccess error code says chip not present.";
  EXPECT_EQ(concise(),
            (std::vector<std::string>{"4: " + notPresentConcise, "3: " + notPresentConcise,
                                      std::string("2: ") + kVersionLine,
                                      std::string("1: ") + kCodedStamp + kStartedConcise}));
  const std::string notPresentVerbose =
      std::string(kReadableStamp) +
      "TMStrongAccess call returned zero, indicating that the specified chip not on the MicroLan.";
  EXPECT_EQ(verbose(), (std::vector<std::string>{notPresentVerbose, notPresentVerbose, kVersionLine,
                                                 std::string(kReadableStamp) + kStartedVerbose}));
  EXPECT_TRUE(readingLines().empty());
  // A failed reading still counts as a cycle, and the failure of the take-one reading doesn't keep
  // the toggle from being switched on.
  EXPECT_EQ(text(w().laCycles), "Cycles done:2");
  EXPECT_TRUE(w().boReadingRepeatedly);
  EXPECT_TRUE(w().tiReadRepeatedly->isEnabled());
  EXPECT_EQ(port.count(EntryPoint::StrongAccess), 2u);
}

TEST_F(StartUp, TryTheseSettingsAfterCorrectingThePortEnablesReading) {
  startUp(onPort("0", "42"));
  ASSERT_FALSE(w().buTakeTture->isEnabled());
  w().ePortNum->setText("1");
  // Taken after the edit, so that the difference below is what the click alone adds.
  const std::size_t conciseLines = concise().size();

  w().buTryGetGoingClick();

  EXPECT_TRUE(w().boStartParamsOkay);
  EXPECT_FALSE(w().boSessionValid) << "only the start-up sets it";
  EXPECT_GT(w().liSessHdl, 0);
  EXPECT_TRUE(w().buTakeTture->isEnabled());
  EXPECT_TRUE(w().buReadRepeatedlyToggle->isEnabled());
  const auto v = verbose();
  ASSERT_GE(v.size(), 2u);
  // The note about changed settings is posted after the started line and so stands above it. It
  // goes to the verbose pane only: the concise pane grows by a single line.
  EXPECT_EQ(v[0], "PortNum and/or AdapterType changed.");
  EXPECT_EQ(v[1], std::string(kReadableStamp) + kStartedVerbose);
  EXPECT_EQ(concise().size(), conciseLines + 1);
  // The number is the new line count: with two lines before the click, the new line begins with
  // "3: ".
  EXPECT_EQ(concise()[0], std::to_string(conciseLines + 1) + ": " + kCodedStamp + kStartedConcise);
  EXPECT_TRUE(readingLines().empty()) << "a session start reads nothing";
  EXPECT_EQ(messages().size(), 1u) << "only the start-up's failure box";
}

TEST_F(StartUp, TryTheseSettingsUnchangedOpensAFurtherSessionAndKeepsRepeating) {
  startUp(Settings{});
  const std::int32_t first = w().liSessHdl;

  w().buTryGetGoingClick();

  // One start came from the start-up and one from the click; the click ends no session, and
  // repetition carries on with the newer handle.
  EXPECT_EQ(port.count(EntryPoint::StartSession), 2u);
  EXPECT_EQ(port.count(EntryPoint::EndSession), 0u);
  EXPECT_GT(w().liSessHdl, first);
  EXPECT_TRUE(w().boReadingRepeatedly);
  EXPECT_TRUE(w().tiReadRepeatedly->isEnabled());
  // Closing ends the handle held at that moment: the newer one.
  ASSERT_TRUE(closeMainWindow());
  ASSERT_EQ(port.count(EntryPoint::EndSession), 1u);
  EXPECT_EQ(port.calls().back().entry, EntryPoint::EndSession);
  EXPECT_EQ(port.calls().back().session, w().liSessHdl);
}

// The failure box is modal but timers go on: a tick while it is open reads with the handle held
// before the attempt, which is replaced only once the box has been dismissed.
TEST_F(StartUp, TickDuringAFailedTrysBoxReadsWithTheEarlierHandle) {
  startUp(Settings{});
  const std::int32_t working = w().liSessHdl;
  const std::size_t linesBefore = readingLines().size();
  w().eAdapterType->setText("99");  // stops repetition; switch it on again for the tick
  // The edit has also disabled both reading buttons, so the reading options are switched on before
  // the toggle is clicked.
  w().SwitchOptionsForReading(1);
  w().buReadRepeatedlyToggleClick();
  ASSERT_TRUE(w().tiReadRepeatedly->isEnabled());
  // Drops the calls of the start-up and of the toggle's reading, so the single StrongAccess
  // expected below is the tick's.
  port.clearCalls();
  std::int32_t handleDuringTheBox = 0;
  bool ticked = false;  // one tick, although on Windows the library's own box comes first
  ui.onBoxOpen([&](const qtm614::HeadlessBackend::Box&) {
    handleDuringTheBox = w().liSessHdl;
    // exchange returns the old value and stores true: the first box finds false and ticks, a later
    // box finds true and doesn't.
    if (!std::exchange(ticked, true)) w().tiReadRepeatedlyTimer();
  });

  w().buTryGetGoingClick();

  EXPECT_EQ(handleDuringTheBox, working);
  ASSERT_EQ(programMessages().size(), 1u);
  EXPECT_EQ(w().liSessHdl, -201);
  EXPECT_EQ(port.count(EntryPoint::StrongAccess), 1u);
  for (const auto& call : port.calls()) {
    // StartSession is left out because it is the call that asks for a new session; the others must
    // carry the handle that was working before the click.
    if (call.entry != EntryPoint::StartSession) {
      EXPECT_EQ(call.session, working);
    }
  }
  // The start-up leaves 3 lines on this network, so 6 are expected here.
  EXPECT_EQ(readingLines().size(), linesBefore + 1 + 2)
      << "the toggle's raw values, the tick's two";
}

// Network 8's adapter falls silent while repetition runs; "< < < Try these settings" with the
// same settings then fails. Repetition goes off as the toggle would switch it off, before both
// reading buttons are disabled: it never runs while its toggle cannot stop it, and no tick reads
// with the failed handle afterwards.
TEST_F(StartUp, FailedTryWhileRepeatingSwitchesRepetitionOffBeforeDisablingTheButtons) {
  startUp(onPort("0", "8"));
  ASSERT_TRUE(w().boReadingRepeatedly);
  // Three seconds of virtual time let several ticks run, enough for the adapter to fall silent and
  // a failing tick to post its error.
  ui.runFor(3000);
  ASSERT_EQ(verbose().at(0), "TMStrongAccess call returned error code -12")
      << "the adapter has fallen silent";
  // Failed readings report in the panes only, so the box counted after the click must come from
  // the failed try.
  ASSERT_TRUE(messages().empty());

  ASSERT_TRUE(ui.click(*w().buTryGetGoing));

  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].rfind("Encountered Error code: ", 0), 0u);
  EXPECT_FALSE(w().boStartParamsOkay);
  EXPECT_FALSE(w().boReadingRepeatedly);
  EXPECT_EQ(text(w().buReadRepeatedlyToggle), kBuLableReadRepeatedlyTurnOn);
  EXPECT_FALSE(w().tiReadRepeatedly->isEnabled());
  EXPECT_FALSE(w().buTakeTture->isEnabled());
  EXPECT_FALSE(w().buReadRepeatedlyToggle->isEnabled());
  EXPECT_EQ(verbose().at(0), "PortNum and/or AdapterType changed.");
  // The baseline for the quiet period: five seconds would hold several ticks if the timer were
  // still running, and each would add a cycle even when its reading failed.
  const std::size_t callsAfterTheTry = port.calls().size();
  const std::string cyclesAfterTheTry = text(w().laCycles);

  ui.runFor(5000);

  EXPECT_EQ(port.calls().size(), callsAfterTheTry) << "no tick reads any more";
  EXPECT_EQ(text(w().laCycles), cyclesAfterTheTry);
  EXPECT_EQ(verbose().at(0), "PortNum and/or AdapterType changed.");
}

// The DS18S20 of network 2: its family code is not $28.
TEST_F(StartUp, FamilyTenChipClosesTheWindowStillDisplaysAndNeverStartsRepetition) {
  Settings s;
  s.port = "2";
  // The last two digits are the family code, 10 here, where the DS18B20 chips have 28.
  s.chipId = "EC000803B54E1710";
  startUp(s);

  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[0].rfind("The chip ID currently specified by the hard coded constant", 0),
            0u);
  EXPECT_EQ(messages()[1], "(Tmp for debugging) \"FormClose\" executed.");
  EXPECT_TRUE(w().isClosed());
  const auto lines = readingLines();
  // The take-one reading runs to its end and is displayed even though the window has been closed
  // on the way.
  ASSERT_EQ(lines.size(), 2u);
  unsigned hi = 0;
  unsigned lo = 0;
  // The raw line shows the high byte first and the low byte second. A result of 2 means both
  // numbers were found.
  ASSERT_EQ(std::sscanf(lines[1].c_str(), "^^^The raw values from the chip were: %u  %u", &hi, &lo),
            2);
  // The conversion takes the low byte first, the reverse of the displayed order, and needs the
  // family code because the two families scale their raw values differently.
  EXPECT_EQ(lines[0], ttureReadingLine(wRawTtureToCentiK(static_cast<std::uint8_t>(lo),
                                                         static_cast<std::uint8_t>(hi), 0x10)));
  // A start that went on to the toggle would have counted 2.
  EXPECT_EQ(text(w().laCycles), "Cycles done:1");
  EXPECT_FALSE(w().boReadingRepeatedly);
  EXPECT_FALSE(w().tiReadRepeatedly->isEnabled());
  EXPECT_EQ(text(w().buReadRepeatedlyToggle), kBuLableReadRepeatedlyTurnOn);
  // The start-up session was valid: closing ended it, and no bus call came after.
  ASSERT_EQ(port.count(EntryPoint::EndSession), 1u);
  EXPECT_EQ(port.calls().back().entry, EntryPoint::EndSession);
}

}  // namespace
}  // namespace reading_tests
