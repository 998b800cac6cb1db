// The reading sequence of the tests and benchmarks: its calls in order, where the pull-up and the
// conversion wait come, and what a failing step stops.

#include "tests/support/reading_sequence.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock/virtual_clock.h"
#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/crc8.h"
#include "platform/tmex/testing/call_observer.h"
#include "platform/tmex/testing/library_reset.h"
#include "platform/tmex/tmex_api.h"

namespace qtm614::testing {
namespace {

using tmex::EntryPoint;

// Every call to the entry points as a short line, and the conversion wait among them.
class CallLog : public tmex::CallObserver {
 public:
  // The log listens for exactly its own lifetime, so the point where it is constructed decides
  // which calls it sees.
  CallLog() { tmex::setCallObserver(this); }
  ~CallLog() override { tmex::setCallObserver(nullptr); }

  void called(EntryPoint entry, std::int32_t, const std::vector<std::int32_t>& args) override {
    char line[32];
    switch (entry) {
      case EntryPoint::Rom:
        lines.push_back("Rom");
        break;
      case EntryPoint::StrongAccess:
        lines.push_back("StrongAccess");
        break;
      case EntryPoint::Access:
        lines.push_back("Access");
        break;
      case EntryPoint::TouchByte:
        // at() throws on a missing argument instead of reading past the end of the vector.
        std::snprintf(line, sizeof line, "TouchByte %02X", static_cast<unsigned>(args.at(0)));
        lines.push_back(line);
        break;
      case EntryPoint::OneWireLevel:
        std::snprintf(line, sizeof line, "OneWireLevel %d %d %d", args.at(0), args.at(1),
                      args.at(2));
        lines.push_back(line);
        break;
      // A call the sequence should not make still leaves a line, so the comparison with the
      // expected list fails instead of passing unnoticed.
      default:
        lines.push_back("other");
    }
  }

  std::vector<std::string> lines;
};

class ReadingSequence : public ::testing::Test {
 protected:
  // Resetting both before and after keeps one test's use of the library out of the next one.
  void SetUp() override { tmex::resetLibraryForTests(); }
  void TearDown() override { tmex::resetLibraryForTests(); }

  // Opens a session on the network, runs one reading and leaves the logged calls in the member
  // calls, replacing those of an earlier read in the same test.
  ReadingRecord read(std::int16_t network, PullUp pullUp, AfterFailure afterFailure) {
    const std::int32_t session = TMExtendedStartSession(network, 0, nullptr);
    EXPECT_EQ(TMSetup(session), 1) << "network " << network;
    // Made only after TMSetup, so the log holds the calls of readChip and nothing from opening the
    // session.
    CallLog log;
    ReadingOptions options;
    options.pullUp = pullUp;
    options.afterFailure = afterFailure;
    // The wait writes its own line between the calls, which is how a test sees that it comes after
    // the pull-up is on and before it is released. The 900 ms go to the fixture's virtual clock.
    options.conversionWait = [&] {
      log.lines.push_back("wait");
      clock->sleepMs(900);
    };
    const ReadingRecord record = readChip(session, tmex::simulated::kPort1Chip, options);
    // Copied before the session ends, so that ending it cannot add a line.
    calls = log.lines;
    TMEndSession(session);
    return record;
  }

  ScopedVirtualClock clock;
  std::vector<std::string> calls;
};

// The calls of a whole reading, the pull-up as given.
std::vector<std::string> wholeReading(PullUp pullUp) {
  std::vector<std::string> calls = {"Rom", "StrongAccess"};
  if (pullUp == PullUp::ArmedBeforeConvert) {
    // The last number is the prime: 2 arms the pull-up for the byte that follows, so this line
    // stands before the 44h, while 0 acts at once and stands after it.
    calls.insert(calls.end(), {"OneWireLevel 0 1 2", "TouchByte 44"});
  } else {
    calls.insert(calls.end(), {"TouchByte 44", "OneWireLevel 0 1 0"});
  }
  calls.insert(calls.end(), {"wait", "OneWireLevel 0 0 0", "Rom", "Access", "TouchByte BE"});
  calls.insert(calls.end(), 9, "TouchByte FF");
  return calls;
}

TEST_F(ReadingSequence, CallsInTheProgramsOrderWithThePullUpWhereAsked) {
  for (const PullUp pullUp : {PullUp::SetAfterConvert, PullUp::ArmedBeforeConvert}) {
    SCOPED_TRACE(pullUp == PullUp::SetAfterConvert ? "set after" : "armed before");
    const ReadingRecord r = read(1, pullUp, AfterFailure::Stop);
    EXPECT_EQ(r.failedAt, "");
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(calls, wholeReading(pullUp));
    EXPECT_EQ(r.answers.firstRom, 1);
    EXPECT_EQ(r.answers.secondRom, 1);
    EXPECT_EQ(r.answers.strongAccess, 1);
    EXPECT_EQ(r.answers.access, 1);
    // A touched byte answers with what the bus read back, so a command byte that went through
    // returns as itself.
    EXPECT_EQ(r.answers.convert, 0x44);
    EXPECT_EQ(r.answers.readCommand, 0xBE);
    EXPECT_GE(r.answers.pullUp, 0);
    EXPECT_GE(r.answers.release, 0);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(r.answers.scratchpad[i], r.scratchpad[i]);
    EXPECT_EQ(tmex::crc8(r.scratchpad), 0);
  }
}

TEST_F(ReadingSequence, AFailingStepStopsTheCallsOnlyWhenAskedTo) {
  // Network 3 has no chip: strong access answers 0.
  const ReadingRecord stopped = read(3, PullUp::SetAfterConvert, AfterFailure::Stop);
  EXPECT_EQ(stopped.failedAt, "TMStrongAccess");
  EXPECT_EQ(stopped.failedAnswer, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"Rom", "StrongAccess"}));
  // The failing step's own answer is kept: an optional holding 0 differs from the empty one of a
  // step not taken.
  EXPECT_EQ(stopped.answers.strongAccess, 0);
  EXPECT_FALSE(stopped.answers.convert.has_value());
  EXPECT_FALSE(stopped.answers.scratchpad[8].has_value());

  const ReadingRecord all = read(3, PullUp::SetAfterConvert, AfterFailure::GoOn);
  EXPECT_EQ(all.failedAt, "TMStrongAccess") << "the first failure, not a later one";
  // With GoOn the failure changes none of the calls, so the expected list is that of a good
  // reading.
  EXPECT_EQ(calls, wholeReading(PullUp::SetAfterConvert));
  EXPECT_TRUE(all.answers.convert.has_value());
  EXPECT_TRUE(all.answers.scratchpad[8].has_value());
}

}  // namespace
}  // namespace qtm614::testing
