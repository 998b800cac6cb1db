// The scripted port type: answers in order pushed / onCall / default, and a record of every call.

#include "platform/tmex/testing/scripted_port.h"

#include <gtest/gtest.h>

#include "platform/tmex/result_codes.h"
#include "platform/tmex/session_table.h"
#include "tests/platform/tmex/library_fixture.h"

namespace qtm614::tmex {
namespace {

using TmexScriptedPort = testing::LibraryTest;
constexpr std::int16_t kType = ScriptedPort::kPortType;

TEST_F(TmexScriptedPort, DefaultAnswers) {
  ScriptedPort port;
  const std::int32_t h = TMExtendedStartSession(4, kType, nullptr);
  EXPECT_GE(h, kFirstSessionHandle);
  std::int16_t rom[10] = {0x28, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(TMSetup(h), 1);
  EXPECT_EQ(TMRom(h, nullptr, rom), 1);
  EXPECT_EQ(TMStrongAccess(h, nullptr), 1);
  EXPECT_EQ(TMAccess(h, nullptr), 1);
  EXPECT_EQ(TMTouchByte(h, 0x44), 0x44);
  EXPECT_EQ(TMTouchByte(h, 0xBE), 0xBE);
  EXPECT_EQ(TMOneWireLevel(h, 1, 0, 0), 0);
  EXPECT_EQ(TMOneWireLevel(h, 0, 1, 0), 1);
  EXPECT_EQ(TMOneWireLevel(h, 1, 0, 0), 1);  // a read answers the level last set
  EXPECT_EQ(TMEndSession(h), 1);
  EXPECT_EQ(TMSetup(h), kInvalidSession);
}

TEST_F(TmexScriptedPort, PushedFirstThenOnCallThenDefault) {
  ScriptedPort port;
  const std::int32_t h = TMExtendedStartSession(1, kType, nullptr);
  port.push(EntryPoint::TouchByte, 255);
  port.push(EntryPoint::TouchByte, -12);
  port.onCall(EntryPoint::TouchByte, [](const ScriptedCall& c) { return c.args.at(0) + 1; });
  EXPECT_EQ(TMTouchByte(h, 0x44), 255);
  EXPECT_EQ(TMTouchByte(h, 0x44), -12);
  EXPECT_EQ(TMTouchByte(h, 0x44), 0x45);
  port.onCall(EntryPoint::TouchByte, nullptr);
  port.setDefault(EntryPoint::TouchByte, 7);
  EXPECT_EQ(TMTouchByte(h, 0x44), 7);
  // Other entry points keep their own defaults.
  port.setDefault(EntryPoint::Access, 0);
  EXPECT_EQ(TMAccess(h, nullptr), 0);
  EXPECT_EQ(TMStrongAccess(h, nullptr), 1);
  port.push(EntryPoint::StrongAccess, -5);
  EXPECT_EQ(TMStrongAccess(h, nullptr), -5);
  EXPECT_EQ(TMStrongAccess(h, nullptr), 1);
}

TEST_F(TmexScriptedPort, StartSessionAnswers) {
  ScriptedPort port;
  struct Case {
    std::int32_t pushed;
    bool opens;
  };
  for (const Case& c : {Case{0, false}, Case{-201, false}, Case{-5, false}, Case{4242, true}}) {
    port.push(EntryPoint::StartSession, c.pushed);
    const std::int32_t h = TMExtendedStartSession(3, kType, nullptr);
    EXPECT_EQ(h, c.pushed);
    EXPECT_EQ(TMSetup(h), c.opens ? 1 : kInvalidSession) << c.pushed;
    EXPECT_EQ(port.openSessions(), c.opens ? 1U : 0U) << c.pushed;
  }
  // Later handles from the table stay above a handle given this way.
  EXPECT_GT(TMExtendedStartSession(5, kType, nullptr), 4242);
}

TEST_F(TmexScriptedPort, RecordsEveryCallWithItsArguments) {
  ScriptedPort port;
  const std::int32_t h = TMExtendedStartSession(7, kType, nullptr);
  std::int16_t load[10] = {0x128, 0x34, 0x12, 0xBC, 0x0A, 0, 0, 0x39};
  TMRom(h, nullptr, load);
  std::int16_t back[10] = {0};
  TMRom(h, nullptr, back);
  TMTouchByte(h, 0x1BE);
  TMOneWireLevel(h, 0, 1, 2);
  TMEndSession(h);
  TMSetup(h);                             // ended: -200, still recorded
  TMExtendedStartSession(1, 0, nullptr);  // another port type: recorded as well

  const std::vector<ScriptedCall>& calls = port.calls();
  ASSERT_EQ(calls.size(), 8U);
  EXPECT_EQ(calls[0].entry, EntryPoint::StartSession);
  EXPECT_EQ(calls[0].session, h);
  EXPECT_EQ(calls[0].args, (std::vector<std::int32_t>{7, kType}));
  EXPECT_EQ(calls[1].args, (std::vector<std::int32_t>{0x128, 0x34, 0x12, 0xBC, 0x0A, 0, 0, 0x39}));
  // The copy-back is recorded as it came back: elements as loaded, untouched by the core.
  EXPECT_EQ(calls[2].args, (std::vector<std::int32_t>{0x128, 0x34, 0x12, 0xBC, 0x0A, 0, 0, 0x39}));
  EXPECT_EQ(back[0], 0x128);
  EXPECT_EQ(calls[3].entry, EntryPoint::TouchByte);
  EXPECT_EQ(calls[3].args, (std::vector<std::int32_t>{0x1BE}));
  EXPECT_EQ(calls[4].args, (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(calls[5].entry, EntryPoint::EndSession);
  EXPECT_EQ(calls[6].entry, EntryPoint::Setup);
  EXPECT_EQ(calls[6].session, h);
  EXPECT_EQ(calls[7].args, (std::vector<std::int32_t>{1, 0}));
  EXPECT_EQ(port.count(EntryPoint::Rom), 2U);
  EXPECT_EQ(port.count(EntryPoint::Access), 0U);
  port.clearCalls();
  EXPECT_TRUE(port.calls().empty());
}

TEST_F(TmexScriptedPort, OnCallSeesTheSessionAndArguments) {
  ScriptedPort port;
  const std::int32_t h = TMExtendedStartSession(1, kType, nullptr);
  std::vector<ScriptedCall> seen;
  port.onCall(EntryPoint::OneWireLevel, [&](const ScriptedCall& c) {
    seen.push_back(c);
    return -3;
  });
  EXPECT_EQ(TMOneWireLevel(h, 0, 2, 1), -3);
  ASSERT_EQ(seen.size(), 1U);
  EXPECT_EQ(seen[0].session, h);
  EXPECT_EQ(seen[0].args, (std::vector<std::int32_t>{0, 2, 1}));
}

TEST_F(TmexScriptedPort, TakeoverAndTheEndOfThePortEndItsSessions) {
  std::int32_t second = 0;
  {
    ScriptedPort port;
    port.push(EntryPoint::EndSession, -99);
    const std::int32_t first = TMExtendedStartSession(2, kType, nullptr);
    second = TMExtendedStartSession(2, kType, nullptr);
    EXPECT_EQ(TMSetup(first), kInvalidSession);
    EXPECT_EQ(port.openSessions(), 1U);
    EXPECT_EQ(TMEndSession(second), -99) << "the takeover did not use the pushed answer";
    second = TMExtendedStartSession(2, kType, nullptr);
  }
  EXPECT_EQ(TMSetup(second), kInvalidSession);
  EXPECT_EQ(TMExtendedStartSession(2, kType, nullptr), kNoDriver);
}

}  // namespace
}  // namespace qtm614::tmex
