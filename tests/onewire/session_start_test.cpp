/*
 * Checks what udrTryTMExendedStartSessionPlusTMSetup returns, and which driver calls it makes,
 * when the start or the set-up succeeds or fails. The scripted cases queue the driver's answers on
 * the port and then inspect the recorded calls; the simulated cases queue nothing and pick a
 * network by port and type. Both pass the result to expectTexts, which checks the messages and the
 * validity flag for the expected outcome.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "onewire/tmex_support.h"
#include "tests/onewire/scripted_session.h"

namespace qtm614::onewire_test {
namespace {

enum class Outcome { Started, StartFailed, SetupFailed };

// Texts are compared in full, odd spellings included, so a change to a message in the layer must
// be matched here. The concise and verbose failure texts differ in small ways, for example in the
// number of dots.
void expectTexts(const TudrTMExtenStrtSessPlusTMSetup& r, Outcome outcome) {
  switch (outcome) {
    case Outcome::Started:
      EXPECT_EQ(r.sMsgConcise, "- App started ok. (loc16825b)");
      EXPECT_EQ(r.sMsgVerbose, "- Application started properly. (loc16825c)");
      EXPECT_TRUE(r.boSessionValid);
      break;
    case Outcome::StartFailed:
      EXPECT_EQ(r.sMsgConcise,
                "consie ver of... Call of TMExtendedStartSession failed. Change Adapter/ Port/ "
                "Chip ID setting. Close. Restart.");
      EXPECT_EQ(r.sMsgVerbose,
                "verbose ver of...Call of TMExtendedStartSession failed. Change Adapter/ Port/ "
                "Chip ID setting. Close. Restart.");
      EXPECT_FALSE(r.boSessionValid);
      break;
    case Outcome::SetupFailed:
      EXPECT_EQ(r.sMsgConcise, "consie ver of... Call of TMSetup failed. Shutting down.");
      EXPECT_EQ(r.sMsgVerbose, "verbose ver of.... Call of TMSetup failed. Shutting down.");
      EXPECT_FALSE(r.boSessionValid);
      break;
  }
}

// ---- scripted answers

struct ScriptedStartCase {
  std::int32_t startAnswer;
  std::optional<std::int32_t> setupAnswer;  // none: TMSetup must not be called
  // The expected liSessHdl of the result: the handle after a full start, otherwise the answer of
  // the call that failed.
  std::int32_t liSessHdl;
  Outcome outcome;
};

constexpr std::int32_t kHandle = 424242;

class ScriptedSessionStart : public DriverLibraryTest,
                             public testing::WithParamInterface<ScriptedStartCase> {};

TEST_P(ScriptedSessionStart, ReturnsTheHandleOrTheFailingCallsResult) {
  const ScriptedStartCase& c = GetParam();
  port_->push(EntryPoint::StartSession, c.startAnswer);
  // With no set-up answer in the case nothing is queued, and the count of set-up calls further
  // down must then be zero.
  if (c.setupAnswer) port_->push(EntryPoint::Setup, *c.setupAnswer);

  const TudrTMExtenStrtSessPlusTMSetup r =
      udrTryTMExendedStartSessionPlusTMSetup(7, ScriptedPort::kPortType);

  EXPECT_EQ(r.liSessHdl, c.liSessHdl);
  expectTexts(r, c.outcome);

  const auto starts = callsTo(EntryPoint::StartSession);
  // ASSERT is used here and for the other counts because the next lines index into the list.
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].args, (std::vector<std::int32_t>{7, ScriptedPort::kPortType}));
  const auto setups = callsTo(EntryPoint::Setup);
  ASSERT_EQ(setups.size(), c.setupAnswer ? 1u : 0u);
  if (c.setupAnswer) {
    // Set-up has to be given the handle that the start call answered, not the port number.
    EXPECT_EQ(setups[0].session, kHandle);
  }

  // A session that opened but could not be set up is not left open.
  const auto ends = callsTo(EntryPoint::EndSession);
  if (c.outcome == Outcome::SetupFailed) {
    // Exactly one end call is expected, on the opened handle. After a failed start there is no
    // session to end, and after a success the session must stay open for the caller.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].session, kHandle);
  } else {
    EXPECT_TRUE(ends.empty());
  }
  EXPECT_EQ(port_->openSessions(), c.outcome == Outcome::Started ? 1u : 0u);
}

// Only a set-up answer of 1 counts as success, so 0, 2, 3 and negative answers all fail, down to
// -32768, the lowest 16-bit value. A start answer of 0 or below fails without set-up being tried.
// In the case with set-up answer 2 the result carries 2, a positive number that is no handle, so
// callers have to test boSessionValid and not the sign of liSessHdl.
INSTANTIATE_TEST_SUITE_P(
    Answers, ScriptedSessionStart,
    testing::Values(ScriptedStartCase{kHandle, 1, kHandle, Outcome::Started},
                    ScriptedStartCase{0, std::nullopt, 0, Outcome::StartFailed},
                    ScriptedStartCase{-1, std::nullopt, -1, Outcome::StartFailed},
                    ScriptedStartCase{-201, std::nullopt, -201, Outcome::StartFailed},
                    ScriptedStartCase{kHandle, 0, 0, Outcome::SetupFailed},
                    ScriptedStartCase{kHandle, 2, 2, Outcome::SetupFailed},
                    ScriptedStartCase{kHandle, 3, 3, Outcome::SetupFailed},
                    ScriptedStartCase{kHandle, -5, -5, Outcome::SetupFailed},
                    ScriptedStartCase{kHandle, -32768, -32768, Outcome::SetupFailed}));

// ---- the simulated networks

using SimulatedSessionStart = DriverLibraryTest;

TEST_F(SimulatedSessionStart, NetworkOneStartsAValidSession) {
  const TudrTMExtenStrtSessPlusTMSetup r = udrTryTMExendedStartSessionPlusTMSetup(1, 0);
  EXPECT_GT(r.liSessHdl, 0);
  expectTexts(r, Outcome::Started);
  // The handle is live: it can be ended exactly once.
  EXPECT_EQ(TMEndSession(r.liSessHdl), 1);
  // The second end gets -200, which shows that the first one really closed the session.
  EXPECT_EQ(TMEndSession(r.liSessHdl), -200);
}

struct SimulatedFailureCase {
  std::int16_t port;
  std::int16_t type;
  std::int32_t liSessHdl;
  Outcome outcome;
};

class SimulatedSessionFailure : public DriverLibraryTest,
                                public testing::WithParamInterface<SimulatedFailureCase> {};

TEST_P(SimulatedSessionFailure, ReportsTheFailingCall) {
  const SimulatedFailureCase& c = GetParam();
  const TudrTMExtenStrtSessPlusTMSetup r = udrTryTMExendedStartSessionPlusTMSetup(c.port, c.type);
  EXPECT_EQ(r.liSessHdl, c.liSessHdl);
  expectTexts(r, c.outcome);

  const auto starts = callsTo(EntryPoint::StartSession);
  ASSERT_EQ(starts.size(), 1u);
  if (c.outcome == Outcome::StartFailed) {
    // After a failed start, set-up must not have been tried at all.
    EXPECT_EQ(port_->count(EntryPoint::Setup), 0u);
  } else {
    // The session that failed its set-up has been ended: its handle is dead.
    const std::int32_t opened = starts[0].session;
    // A positive handle proves that the start had worked, so the -200 below comes from a session
    // that was ended and not from one that never opened.
    ASSERT_GT(opened, 0);
    EXPECT_EQ(TMSetup(opened), -200);
  }
}

// Type 77 makes the start answer -201, and ports 0 and 11 make it answer 0. Port 9 opens, but its
// set-up answers 2, so it is the one case here that reaches the check for a dead handle.
INSTANTIATE_TEST_SUITE_P(Networks, SimulatedSessionFailure,
                         testing::Values(SimulatedFailureCase{1, 77, -201, Outcome::StartFailed},
                                         SimulatedFailureCase{0, 0, 0, Outcome::StartFailed},
                                         SimulatedFailureCase{11, 0, 0, Outcome::StartFailed},
                                         SimulatedFailureCase{9, 0, 2, Outcome::SetupFailed}));

// Needs no driver library, hence no fixture. The function and the constant must give the same
// text, asterisks included.
TEST(TmexSupportVersion, IsTheUnitsVersionMark) {
  EXPECT_EQ(sVerTmex_Support(), "29 Aug 16**B**");
  EXPECT_STREQ(kTmexSupportUnitVers, "29 Aug 16**B**");
}

}  // namespace
}  // namespace qtm614::onewire_test
