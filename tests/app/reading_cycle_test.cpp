// The reading cycle against the scripted port: every failing step with its exact verbose line and
// the calls made up to it, the steps that go on, a good reading, chip IDs that do not convert and
// the family check.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "reading_support.h"

namespace reading_tests {
namespace {

using qtm614::tmex::ScriptedCall;
using qtm614::tmex::ScriptedPort;

// A scratchpad with its CRC as the ninth byte: 25.0625 C (raw $0191).
const std::vector<int> kScratchpad25 = {0x91, 0x01, 0x4B, 0x46, 0x7F, 0xFF, 0x0C, 0x10, 0x70};

// Drives the reading code against a port whose answers the test chooses. A test calls
// openScripted(), then queues answers with push() or installs a handler, takes a reading, and
// compares the recorded calls and the panes with the state saved after the start-up.
class ReadingCycle : public ReadingFixture {
 protected:
  void SetUp() override {
    ReadingFixture::SetUp();
    clock->setLocalTime({2016, 8, 28, 12, 4, 5, 0});
  }
  // The start-up makes port calls and may post lines of its own. The calls are therefore cleared
  // and both panes saved once it has succeeded, so the tests see just what the reading adds. Use
  // it under ASSERT_NO_FATAL_FAILURE: a failed assertion in here returns from this function alone.
  void openScripted(const std::string& chipId = kSimulatedNetwork1Chip,
                    const std::string& raw = "Yes") {
    Settings s;
    s.adapterType = std::to_string(ScriptedPort::kPortType);
    s.chipId = chipId;
    s.showRaw = raw;
    open(s);
    ASSERT_TRUE(w().boStartParamsOkay);
    port.clearCalls();
    verboseBefore = verbose();
    conciseBefore = concise();
  }
  // The read bytes after $BE answer from bytes, in order.
  void answerScratchpad(const std::vector<int>& bytes) {
    // The handler keeps its own copy of the bytes and its position between calls. A command such
    // as $44 or $BE is echoed and uses up no byte; each 0xFF sent is a read and takes the next
    // one, and after the last byte reads give 0xFF.
    port.onCall(EntryPoint::TouchByte,
                [bytes, next = std::size_t{0}](const ScriptedCall& call) mutable {
                  if (call.args.at(0) != 0xFF) return call.args.at(0);
                  return next < bytes.size() ? bytes[next++] : 0xFF;
                });
  }

  // A fixture member lives from before SetUp until after TearDown, so the port is there for as
  // long as the windows use it.
  ScriptedPort port;
  std::vector<std::string> verboseBefore;
  std::vector<std::string> conciseBefore;
};

struct FailingStep {
  const char* name;
  std::function<void(ScriptedPort&)> script;
  std::string line;
  std::size_t callsMade;  // how many calls of a full cycle were made
  // Sleeps during the conversion wait: 0 when the step fails before the wait, 6 when it fails
  // after it.
  std::uint64_t naps;
};

// Answers are queued per entry point and used in call order; calls without a queued answer
// succeed. A full cycle is 17 calls: Rom, StrongAccess, $44, pull-up on, pull-up off, Rom, Access,
// $BE and nine byte reads.
const std::vector<FailingStep> kFailingSteps = {
    {"FirstTMRom", [](ScriptedPort& p) { p.push(EntryPoint::Rom, -5); },
     "TMRom call returned an error:-5", 1, 0},
    {"TMStrongAccessError", [](ScriptedPort& p) { p.push(EntryPoint::StrongAccess, -12); },
     "TMStrongAccess call returned error code -12", 2, 0},
    {"ConvertShorted", [](ScriptedPort& p) { p.push(EntryPoint::TouchByte, 255); },
     "TMTouchByte call returned report that the MicroLan was shorted at time of $44 command.", 3,
     0},
    {"ConvertError", [](ScriptedPort& p) { p.push(EntryPoint::TouchByte, -12); },
     "TMTouchByte call returned error code -12 at time of $44 command. See TMEX Hardware "
     "Specific Error Return Code for interpretation.",
     3, 0},
    {"PullUpSet", [](ScriptedPort& p) { p.push(EntryPoint::OneWireLevel, -3); },
     "TMOneWireLevel call to set strong pull up returned error code -3 See TMEX API Help for "
     "interpretation.",
     4, 0},
    {"PullUpClear",
     [](ScriptedPort& p) {
       // The 1 lets switching the pull-up on succeed, so the error meets the second call, which
       // switches it off after the wait.
       p.push(EntryPoint::OneWireLevel, 1);
       p.push(EntryPoint::OneWireLevel, -12);
     },
     "TMOneWireLevel call to clear strong pull up returned error code -12 See TMEX API Help for "
     "interpretation.",
     5, 6},
    {"SecondTMRom",
     [](ScriptedPort& p) {
       // The first addressing takes the 1; the error is for the one after the wait, call 6.
       p.push(EntryPoint::Rom, 1);
       p.push(EntryPoint::Rom, -7);
     },
     "TMRom call returned an error:-7", 6, 6},
    {"SecondTMAccessZero", [](ScriptedPort& p) { p.push(EntryPoint::Access, 0); },
     "2nd TMAccess call returned zero, indicating that no chips were seen on the MicroLan.", 7, 6},
    {"SecondTMAccessError", [](ScriptedPort& p) { p.push(EntryPoint::Access, -12); },
     "2nd TMAccess call returned error code -12", 7, 6},
    {"ReadScratchpadShorted",
     [](ScriptedPort& p) {
       // The conversion command is answered first, so the 255 belongs to $BE, call 8.
       p.push(EntryPoint::TouchByte, 0x44);
       p.push(EntryPoint::TouchByte, 255);
     },
     "(tweak):TMTouchByte call returned report that the MicroLan was shorted at time of $BE "
     "command.",
     8, 6},
    {"FourthByte",
     [](ScriptedPort& p) {
       // Two commands, three good bytes and then the error on the fourth read: 8 calls up to $BE
       // and 4 reads make 12.
       for (int answer : {0x44, 0xBE, 0x91, 0x01, 0x4B, -1}) p.push(EntryPoint::TouchByte, answer);
     },
     " TMTouchByte failed, 4th byte of scratchpad (16827i), Dallas Error code was -1", 12, 6},
    {"ChecksumByte",
     [](ScriptedPort& p) {
       // All eight data bytes arrive and the ninth read, the checksum, fails, which is the last of
       // the 17 calls.
       for (int answer : {0x44, 0xBE, 0x91, 0x01, 0x4B, 0x46, 0x7F, 0xFF, 0x0C, 0x10, -12}) {
         p.push(EntryPoint::TouchByte, answer);
       }
     },
     " TMTouchByte failed, fetching checksum byte (16827t), Dallas Error code was -12", 17, 6},
    {"ChecksumMismatch",
     [](ScriptedPort& p) {
       // The right checksum for these eight bytes is 0x70, so 0x71 fails. The comparison needs all
       // nine bytes, which is why the full 17 calls are made.
       for (int answer : {0x44, 0xBE, 0x91, 0x01, 0x4B, 0x46, 0x7F, 0xFF, 0x0C, 0x10, 0x71}) {
         p.push(EntryPoint::TouchByte, answer);
       }
     },
     " At location 16825a, the Read Scratchpad bytes, when subjected to checksum algorithm, "
     "returned a value that failed to match the checksum sent by the 1-Wire chip.",
     17, 6},
};

class FailingStepTest : public ReadingCycle, public ::testing::WithParamInterface<FailingStep> {};

TEST_P(FailingStepTest, ReportsOneVerboseLineAndStopsTheBusThere) {
  const FailingStep& step = GetParam();
  ASSERT_NO_FATAL_FAILURE(openScripted());
  step.script(port);

  EXPECT_EQ(w().TakeTtureReading(), kNoReading);

  std::vector<std::string> expected = verboseBefore;
  // New lines go on top. Comparing the whole pane proves that exactly one line was added and the
  // older ones were left alone.
  expected.insert(expected.begin(), step.line);
  EXPECT_EQ(verbose(), expected);
  EXPECT_EQ(concise(), conciseBefore);
  EXPECT_TRUE(readingLines().empty()) << "no raw-values line for a failed reading";
  const std::vector<EntryPoint> full = fullCycle();
  // The calls must be the first callsMade entries of a full cycle, so any bus call after the
  // failing step breaks the match.
  EXPECT_EQ(entriesFrom(port, 0),
            std::vector<EntryPoint>(full.begin(), full.begin() + step.callsMade));
  EXPECT_EQ(clock->sleepCount(), step.naps);
}

// GoogleTest builds the test name from this text, so a step's name must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Steps, FailingStepTest, ::testing::ValuesIn(kFailingSteps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReadingCycle, ChipNotPresentGoesToBothPanesWithOneTimeStamp) {
  ASSERT_NO_FATAL_FAILURE(openScripted());
  port.push(EntryPoint::StrongAccess, 0);

  const std::int32_t eventsBefore = w().liEvents;
  EXPECT_EQ(w().TakeTtureReading(), kNoReading);

  // The event counter numbers concise lines, so it rises by one although a line goes to each pane.
  EXPECT_EQ(w().liEvents, eventsBefore + 1);
  std::vector<std::string> expectedConcise = conciseBefore;
  expectedConcise.insert(expectedConcise.begin(),
                         std::to_string(w().liEvents) +
                             ": 16h28m04  at loc16823a TMStrongAccess error code says chip not "
                             "present.");
  EXPECT_EQ(concise(), expectedConcise);
  std::vector<std::string> expectedVerbose = verboseBefore;
  expectedVerbose.insert(expectedVerbose.begin(),
                         "28 Aug 2016, 12:04:05TMStrongAccess call returned zero, indicating that "
                         "the specified chip not on the MicroLan.");
  EXPECT_EQ(verbose(), expectedVerbose);
  // A zero answer ends the cycle at the second call: no conversion is started.
  EXPECT_EQ(entriesFrom(port, 0),
            (std::vector<EntryPoint>{EntryPoint::Rom, EntryPoint::StrongAccess}));
}

struct ConvertEcho {
  const char* name;
  int answer;
};

class ConvertEchoTest : public ReadingCycle, public ::testing::WithParamInterface<ConvertEcho> {};

// The byte seen on the wire during Convert T is not compared with $44; only 255 and errors stop.
TEST_P(ConvertEchoTest, GoesOnToAGoodReading) {
  ASSERT_NO_FATAL_FAILURE(openScripted());
  answerScratchpad(kScratchpad25);
  // The queued answer goes to the first TouchByte call, the $44. The later ones reach the handler
  // with its position still at the first scratchpad byte.
  port.push(EntryPoint::TouchByte, GetParam().answer);

  // Raw $0191 is 401 sixteenths of a degree, 25.0625 C; cut to 2506 hundredths and added to 27315
  // it gives 29821.
  EXPECT_EQ(w().TakeTtureReading(), 29821);
  EXPECT_EQ(entriesFrom(port, 0), fullCycle());
  EXPECT_EQ(verbose(), verboseBefore);
}

INSTANTIATE_TEST_SUITE_P(Echoes, ConvertEchoTest,
                         ::testing::Values(ConvertEcho{"Echo68", 68}, ConvertEcho{"Zero", 0},
                                           ConvertEcho{"Other", 0x12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReadingCycle, GoodReadingMakesEveryCallInOrderAndShowsTheRawValues) {
  ASSERT_NO_FATAL_FAILURE(openScripted());
  answerScratchpad(kScratchpad25);
  std::vector<std::int64_t> levelTimesUs;
  // Notes when the pull-up is switched on and off, and answers with the level asked for, which
  // counts as success.
  port.onCall(EntryPoint::OneWireLevel, [&](const ScriptedCall& call) {
    levelTimesUs.push_back(qtm614::steadyMicros());
    return call.args.at(1);
  });
  const std::int64_t startUs = qtm614::steadyMicros();

  EXPECT_EQ(w().TakeTtureReading(), 29821);

  const auto& calls = port.calls();
  ASSERT_EQ(entriesFrom(port, 0), fullCycle());
  // The address bytes run from the family code 0x28 to the checksum 0xB1, the reverse of the order
  // in which the chip ID is typed.
  const std::vector<std::int32_t> rom = {0x28, 0x61, 0x64, 0x12, 0x3C, 0x7A, 0x01, 0xB1};
  EXPECT_EQ(calls[0].args, rom);
  EXPECT_EQ(calls[2].args, std::vector<std::int32_t>{0x44});
  // The middle argument is the level: 1 switches the strong pull-up on here, and 0 in the next
  // call puts it back to normal.
  EXPECT_EQ(calls[3].args, (std::vector<std::int32_t>{0, 1, 0}));
  EXPECT_EQ(calls[4].args, (std::vector<std::int32_t>{0, 0, 0}));
  EXPECT_EQ(calls[5].args, rom);
  EXPECT_EQ(calls[7].args, std::vector<std::int32_t>{0xBE});
  // Nine reads: eight scratchpad bytes and their checksum. Sending 0xFF leaves the wire to the
  // chip, which is how a byte is read.
  for (std::size_t i = 8; i < 17; ++i) EXPECT_EQ(calls[i].args, std::vector<std::int32_t>{0xFF});
  const std::int32_t session = w().liSessHdl;
  for (const ScriptedCall& call : calls) EXPECT_EQ(call.session, session);
  // The pull-up is held through the whole wait: 800 ms rounded up to six naps.
  ASSERT_EQ(levelTimesUs.size(), 2u);
  // Exact times can be compared because the test clock moves with the sleeps and not with the port
  // calls.
  EXPECT_EQ(levelTimesUs[0], startUs);
  // Six naps in 900 ms are 150 ms each; five would give 750 ms, less than the 800 ms asked for.
  EXPECT_EQ(levelTimesUs[1] - levelTimesUs[0], 900'000);
  // The high byte comes first: 0x01 is 1 and 0x91 is 145. TakeTtureReading adds this line alone;
  // the temperature line comes from the button's handler.
  EXPECT_EQ(readingLines(),
            std::vector<std::string>{
                "^^^The raw values from the chip were: 1  145 (Basis of value shown above)"});
  EXPECT_EQ(verbose(), verboseBefore);
  EXPECT_EQ(concise(), conciseBefore);
  EXPECT_TRUE(messages().empty());
}

TEST_F(ReadingCycle, UntickedRawValuesAddNoLine) {
  ASSERT_NO_FATAL_FAILURE(openScripted(kSimulatedNetwork1Chip, "No"));
  answerScratchpad(kScratchpad25);
  EXPECT_EQ(w().TakeTtureReading(), 29821);
  EXPECT_TRUE(readingLines().empty());
}

TEST_F(ReadingCycle, ChipIdEditedDuringTheWaitIsUsedForTheSecondAddressing) {
  ASSERT_NO_FATAL_FAILURE(openScripted());
  answerScratchpad(kScratchpad25);
  // At 400 ms the 900 ms wait is still running, so the edit falls between the first addressing and
  // the second.
  clock->afterMs(400, [this] { postText(w().eChipID0, "3900000ABC123428"); });

  EXPECT_EQ(w().TakeTtureReading(), 29821);

  const auto& calls = port.calls();
  ASSERT_EQ(entriesFrom(port, 0), fullCycle());
  EXPECT_EQ(calls[0].args,
            (std::vector<std::int32_t>{0x28, 0x61, 0x64, 0x12, 0x3C, 0x7A, 0x01, 0xB1}));
  // The new ID with its pairs reversed: 39 00 00 0A BC 12 34 28 goes out from 0x28 to 0x39. The
  // reading still succeeds because the scripted answers do not depend on the address.
  EXPECT_EQ(calls[5].args,
            (std::vector<std::int32_t>{0x28, 0x34, 0x12, 0xBC, 0x0A, 0x00, 0x00, 0x39}));
}

struct BadChipId {
  const char* name;
  std::string typed;
  std::string stored;
};

class BadChipIdTest : public ReadingCycle, public ::testing::WithParamInterface<BadChipId> {};

TEST_P(BadChipIdTest, StopsBeforeAnyBusCall) {
  // The start-up succeeds even with a bad chip ID; it is the reading that refuses it.
  ASSERT_NO_FATAL_FAILURE(openScripted(GetParam().typed));

  EXPECT_EQ(w().TakeTtureReading(), kNoReading);

  EXPECT_EQ(port.calls().size(), 0u);
  std::vector<std::string> expected = verboseBefore;
  expected.insert(expected.begin(), "Chip ID \"" + GetParam().stored +
                                        "\" is not 16 hexadecimal digits: no reading taken.");
  EXPECT_EQ(verbose(), expected);
  EXPECT_EQ(concise(), conciseBefore);
  EXPECT_EQ(clock->sleepCount(), 0u);
}

// The bad digit sits once in the first pair and once in the last, in texts of the right length, so
// neither a length check nor a look at one end would catch both.
INSTANTIATE_TEST_SUITE_P(
    Ids, BadChipIdTest,
    ::testing::Values(BadChipId{"Empty", "", ""},
                      BadChipId{"Short", "1111.2222.3333", "111122223333"},
                      BadChipId{"FirstPairNotHex", "ZZ017A3C12646128", "ZZ017A3C12646128"},
                      BadChipId{"LastPairNotHex", "B1017A3C126461G8", "B1017A3C126461G8"},
                      BadChipId{"CutToTwentyFirst", "B1.01.7A.3C.12.64.61.28", "B1017A3C126461"}),
    [](const auto& info) { return std::string(info.param.name); });

struct OtherFamily {
  const char* name;
  std::string chipId;
  std::vector<int> scratchpad;
  std::int32_t reading;
  std::string line;  // the displayed temperature line
};

// A DS18S20 scratchpad at 25.0 C (raw $0032) with its CRC, and the line it is shown as.
const std::vector<int> kFamily10Scratchpad25 = {0x32, 0x00, 0x4B, 0x46, 0xFF,
                                                0xFF, 0x0C, 0x10, 0x6B};
// Raw $0032 is 50 halves of a degree, 25.0 C, hence the reading 27315 + 2500 = 29815 in the table
// below.
const std::string kFamily10Line25 =
    "    25.00 degrees C: ~" + std::string(18, '*') + std::string(23, ' ') + "~";

class OtherFamilyTest : public ReadingCycle, public ::testing::WithParamInterface<OtherFamily> {};

// Another family code: the box, the main window closed, and the reading still returned and shown.
TEST_P(OtherFamilyTest, ShowsTheBoxClosesTheWindowAndStillDisplaysTheReading) {
  const OtherFamily& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(openScripted(c.chipId));
  answerScratchpad(c.scratchpad);
  // The raw values come before the family check, the close after its box.
  std::vector<std::string> readingLinesAtTheBox;
  // Starts as true so that the check below fails if no box opens at all.
  bool closingBegunAtTheBox = true;
  ui.onBoxOpen([&](const qtm614::HeadlessBackend::Box&) {
    // Only the first box is sampled. The second one opens while the window closes and would
    // overwrite both values.
    if (ui.boxes().size() == 1) {
      readingLinesAtTheBox = readingLines();
      closingBegunAtTheBox = w().closingBegun;
    }
  });

  // The click is used rather than TakeTtureReading because storing the reading in liTmp and
  // displaying it are part of the check.
  w().buTakeTtureClick();

  // At the box the raw-values line was the only one; the temperature went on top of it afterwards,
  // so it is now the last line.
  EXPECT_EQ(readingLinesAtTheBox, std::vector<std::string>{readingLines().back()});
  EXPECT_FALSE(closingBegunAtTheBox);
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[0],
            "The chip ID currently specified by the hard coded constant near the top of the "
            "program has a \"chip family code\" which this program cannot work with. (It can only "
            "handle chips from family code $28, i.e. DS18B20s. Alterations to make it capable of "
            "dealing with family code $10 would not be difficult.) Application will close.");
  EXPECT_EQ(messages()[1], "(Tmp for debugging) \"FormClose\" executed.");
  EXPECT_TRUE(w().closingBegun);
  EXPECT_TRUE(w().isClosed());
  EXPECT_EQ(w().liTmp, c.reading);
  ASSERT_EQ(readingLines().size(), 2u);
  EXPECT_EQ(readingLines()[0], c.line);
  // The close made no bus call: this session was not the start-up's.
  EXPECT_EQ(port.count(EntryPoint::EndSession), 0u);
  EXPECT_EQ(entriesFrom(port, 0), fullCycle());
}

// Family 22 gives 65534 although the scratchpad is a good one. It is displayed like any other
// reading: 65534 - 27315 = 38219, so 382.19 degrees C, with 40 stars in the bar.
INSTANTIATE_TEST_SUITE_P(
    Families, OtherFamilyTest,
    ::testing::Values(OtherFamily{"Family10", "B1017A3C12646110", kFamily10Scratchpad25, 29815,
                                  kFamily10Line25},
                      OtherFamily{"Family22", "B1017A3C12646122", kScratchpad25, 65534,
                                  "   382.19 degrees C: ~" + std::string(40, '*') + " ~"},
                      // The family code is characters 15 and 16, not the last two.
                      OtherFamily{"Family10ThenMore", "B1017A3C1264611028", kFamily10Scratchpad25,
                                  29815, kFamily10Line25}),
    [](const auto& info) { return std::string(info.param.name); });

struct FamilyTwentyEight {
  const char* name;
  std::string chipId;
};

class FamilyTwentyEightTest : public ReadingCycle,
                              public ::testing::WithParamInterface<FamilyTwentyEight> {};

// The counterpart of the test above: these IDs must be taken as family 28, so no box opens and
// closing does not begin.
TEST_P(FamilyTwentyEightTest, ReadsWithoutTheFamilyBox) {
  ASSERT_NO_FATAL_FAILURE(openScripted(GetParam().chipId));
  answerScratchpad(kScratchpad25);
  EXPECT_EQ(w().TakeTtureReading(), 29821);
  EXPECT_TRUE(messages().empty());
  EXPECT_FALSE(w().closingBegun);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, FamilyTwentyEightTest,
    ::testing::Values(FamilyTwentyEight{"LowerCase", "b1017a3c12646128"},
                      // Characters 15 and 16 read "28"; the two after them do not count.
                      FamilyTwentyEight{"TwentyEightThenMore", "B1017A3C1264612810"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reading_tests
