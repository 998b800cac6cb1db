/*
 * Feeds scripted TMTouchByte answers to udrTryTMReadScratchpadAndValidate and to the single-byte
 * read. A complete scratchpad read uses ten answers in order: one for the $BE command, eight data
 * bytes and the CRC byte. The cases cover a matching and a differing checksum, a failing command,
 * a failure at each byte position and the session handle used by each call. They compare the
 * returned record with the calls the port recorded, and partly with the global udrTmpTryTMExL,
 * which holds the outcome of the last byte read.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "onewire/tmex_support.h"
#include "tests/onewire/scripted_session.h"

namespace qtm614::onewire_test {
namespace {

// These texts are compared character by character, so a change of wording in the tested code must
// be repeated here. The success text serves as both the concise and the verbose message.
constexpr char kOkay[] = "udrTryTMReadScratchPadAndValidate went okay";
constexpr char kCrcConcise[] = " Code loc16825a: ReadScratchpad checksum failed.";
constexpr char kCrcVerbose[] =
    " At location 16825a, the Read Scratchpad bytes, when subjected to checksum algorithm, "
    "returned a value that failed to match the checksum sent by the 1-Wire chip.";
constexpr char kShorted[] =
    "(tweak):TMTouchByte call returned report that the MicroLan was shorted at time of $BE "
    "command.";

using Bytes = std::array<std::uint8_t, 8>;

Bytes bytesOf(const TudrReadScratchpad& r) {
  return {r.b0, r.b1, r.b2, r.b3, r.b4, r.b5, r.b6, r.b7};
}

// Both fields carry the same fixed texts whether the read succeeds or fails, so they cannot tell a
// caller where an error arose.
void expectFixedWhereTexts(const TudrReadScratchpad& r) {
  EXPECT_EQ(r.sWhereErrSeenC, "xx");
  EXPECT_EQ(r.sWhereErrSeenV, "xxxxxxxxx");
}

using ScratchpadReadTest = ScriptedSessionTest;

// ---- the nine bytes arrive: the CRC decides

struct CrcCase {
  std::array<std::uint8_t, 9> received;  // bytes 0 to 7, then the CRC byte
  bool crcMatches;
};

class ScratchpadCrc : public ScriptedSessionTest, public testing::WithParamInterface<CrcCase> {};

TEST_P(ScratchpadCrc, KeepsTheBytesAndComparesTheChecksum) {
  const CrcCase& c = GetParam();
  port_->push(EntryPoint::TouchByte, 0xBE);
  for (const std::uint8_t b : c.received) port_->push(EntryPoint::TouchByte, b);

  const TudrReadScratchpad r = udrTryTMReadScratchpadAndValidate(state_.liSessHdl);

  // The bytes are handed over even when the checksum differs, so a caller has to look at
  // boErrSeenL before using them.
  EXPECT_EQ(bytesOf(r), (Bytes{c.received[0], c.received[1], c.received[2], c.received[3],
                               c.received[4], c.received[5], c.received[6], c.received[7]}));
  // 999 stays in siErrSeen when no library call reported an error, and a checksum mismatch counts
  // as such a case. Only boErrSeenL and the messages tell a mismatch from success.
  EXPECT_EQ(r.siErrSeen, 999);
  EXPECT_EQ(r.boErrSeenL, !c.crcMatches);
  EXPECT_EQ(r.sErrMsgC, c.crcMatches ? kOkay : kCrcConcise);
  EXPECT_EQ(r.sErrMsgV, c.crcMatches ? kOkay : kCrcVerbose);
  expectFixedWhereTexts(r);
  // A mismatch is not a failed byte read: the last read did deliver the CRC byte, so boFail stays
  // false and siResult holds that byte.
  EXPECT_FALSE(udrTmpTryTMExL.boFail);
  EXPECT_EQ(udrTmpTryTMExL.siResult, c.received[8]);

  // A 1-Wire chip can answer only in slots where the master sends a 1, so each byte is read by
  // sending 0xFF: one $BE, then nine times 0xFF.
  std::vector<SessionAndByte> expected{{state_.liSessHdl, 0xBE}};
  for (int i = 0; i < 9; ++i) expected.emplace_back(state_.liSessHdl, 0xFF);
  EXPECT_EQ(touchByteCalls(), expected);
}

// The second case alters only the CRC byte of the first, while the third has other data under the
// first one's CRC. Nine zero bytes pass, because a CRC that starts at 0 stays 0 over zeros. Nine
// 0xFF bytes, as read from a bus where nothing answers, fail because eight of them give 0xC9.
INSTANTIATE_TEST_SUITE_P(
    Scratchpads, ScratchpadCrc,
    testing::Values(CrcCase{{0x50, 0x05, 0x4B, 0x46, 0x7F, 0xFF, 0x0C, 0x10, 0x1C}, true},
                    CrcCase{{0x50, 0x05, 0x4B, 0x46, 0x7F, 0xFF, 0x0C, 0x10, 0x1D}, false},
                    CrcCase{{0x91, 0x01, 0x4B, 0x46, 0x7F, 0xFF, 0x0F, 0x10, 0x1C}, false},
                    CrcCase{{0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
                    CrcCase{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false},
                    CrcCase{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xC9}, true},
                    CrcCase{{0, 0, 0, 0, 0, 0, 0, 0x01, 0x5E}, true},
                    CrcCase{{0x02, 0x1C, 0xB8, 0x01, 0, 0, 0, 0xA2, 0x00}, true}));

// ---- the Read Scratchpad command itself

struct CommandCase {
  std::int32_t answer;
  bool fails;
  // The answer itself when the command fails, otherwise 999.
  std::int16_t siErrSeen;
  std::string message;
};

class ScratchpadCommand : public ScriptedSessionTest,
                          public testing::WithParamInterface<CommandCase> {};

TEST_P(ScratchpadCommand, ShortOrErrorEndsTheReadBeforeAnyByte) {
  const CommandCase& c = GetParam();
  port_->push(EntryPoint::TouchByte, c.answer);
  // The nine bytes are queued for the failing cases too, so a read that went on regardless would
  // find answers and show up in the call count and in the bytes.
  pushTouchBytes({0x50, 0x05, 0x4B, 0x46, 0x7F, 0xFF, 0x0C, 0x10, 0x1C});

  const TudrReadScratchpad r = udrTryTMReadScratchpadAndValidate(state_.liSessHdl);

  EXPECT_EQ(r.boErrSeenL, c.fails);
  EXPECT_EQ(r.siErrSeen, c.siErrSeen);
  EXPECT_EQ(r.sErrMsgC, c.message);
  EXPECT_EQ(r.sErrMsgV, c.message);
  expectFixedWhereTexts(r);
  // One call is the command alone; ten are the command, eight data bytes and the CRC byte.
  EXPECT_EQ(port_->count(EntryPoint::TouchByte), c.fails ? 1u : 10u);
  // After a failed command all eight bytes of the record are 0.
  const Bytes expected = c.fails ? Bytes{} : Bytes{0x50, 0x05, 0x4B, 0x46, 0x7F, 0xFF, 0x0C, 0x10};
  EXPECT_EQ(bytesOf(r), expected);
}

// The table below spells out the text for -12 in full, so this helper is not the only source of
// the expected wording.
std::string commandError(int code) {
  return "(tweak):TMTouchByte call returned error code " + std::to_string(code) +
         " at time of $BE command. See TMEX Hardware Specific Error Return Code for "
         "interpretation.";
}

// 255 means a short only as the answer to the command, and its neighbour 254 already lets the read
// go on. In a byte read 255 is ordinary data, as the TouchByteRead cases show.
INSTANTIATE_TEST_SUITE_P(
    Answers, ScratchpadCommand,
    testing::Values(CommandCase{255, true, 255, kShorted},
                    CommandCase{-12, true, -12,
                                "(tweak):TMTouchByte call returned error code -12 at time of $BE "
                                "command. See TMEX Hardware Specific Error Return Code for "
                                "interpretation."},
                    CommandCase{-1, true, -1, commandError(-1)},
                    CommandCase{-200, true, -200, commandError(-200)},
                    // Any other answer, the echo or not, lets the read go on.
                    CommandCase{0xBE, false, 999, kOkay}, CommandCase{0, false, 999, kOkay},
                    CommandCase{254, false, 999, kOkay}));

// ---- a byte read failing at each of the nine positions

struct PositionCase {
  int position;  // 1 to 8: scratchpad bytes 0 to 7; 9: the CRC byte
  std::int16_t code;
  // Both texts end in a blank, because the code is appended to them directly in decimal.
  std::string concise;
  std::string verbose;
};

class ScratchpadBytePosition : public ScriptedSessionTest,
                               public testing::WithParamInterface<PositionCase> {};

TEST_P(ScratchpadBytePosition, ReportsThePositionAndKeepsTheBytesBefore) {
  const PositionCase& c = GetParam();
  const Bytes sent{0x50, 0x05, 0x4B, 0x46, 0x7F, 0xFF, 0x0C, 0x10};
  port_->push(EntryPoint::TouchByte, 0xBE);
  // Position 1 queues nothing here, so the first read fails at once; position 9 queues all eight
  // data bytes, and the CRC read fails.
  for (int i = 0; i < c.position - 1; ++i) port_->push(EntryPoint::TouchByte, sent[i]);
  port_->push(EntryPoint::TouchByte, c.code);
  // Good answers wait behind the failure, so that a retry or a further read would succeed and
  // change the bytes or the call count.
  pushTouchBytes({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99});

  const TudrReadScratchpad r = udrTryTMReadScratchpadAndValidate(state_.liSessHdl);

  Bytes kept{};
  // Position 3, for example, keeps 0x50 and 0x05 and leaves the other six bytes at 0. Position 9
  // keeps all eight, although the result is still an error.
  for (int i = 0; i < c.position - 1 && i < 8; ++i) kept[i] = sent[i];
  EXPECT_EQ(bytesOf(r), kept);
  EXPECT_TRUE(r.boErrSeenL);
  EXPECT_EQ(r.siErrSeen, c.code);
  EXPECT_EQ(r.sErrMsgC, c.concise + std::to_string(c.code));
  EXPECT_EQ(r.sErrMsgV, c.verbose + std::to_string(c.code));
  expectFixedWhereTexts(r);
  EXPECT_TRUE(udrTmpTryTMExL.boFail);
  EXPECT_EQ(udrTmpTryTMExL.siResult, c.code);
  // The command, the bytes before and the failing read; nothing after it.
  EXPECT_EQ(port_->count(EntryPoint::TouchByte), static_cast<std::size_t>(1 + c.position));
}

// The codes differ in size up to -32768, the lowest 16-bit value, to show that they reach
// siErrSeen and the message text unaltered.
INSTANTIATE_TEST_SUITE_P(
    Positions, ScratchpadBytePosition,
    testing::Values(
        PositionCase{1, -12,
                     " During TMTouchByte,on attempt to read 1st byte, location 16827a, Dallas "
                     "Error code was ",
                     " TMTouchByte failed, 1st byte of scratchpad (16827b), Dallas Error code "
                     "was "},
        PositionCase{2, -200,
                     " During TMTouchByte,on attempt to read 2nd byte, location 16827c, Dallas "
                     "Error code was ",
                     " TMTouchByte failed, 2nd byte of scratchpad (16827d), Dallas Error code "
                     "was "},
        PositionCase{3, -3,
                     " During TMTouchByte,on attempt to read 3rdt byte, location 16827e, Dallas "
                     "Error code was ",
                     " TMTouchByte failed, 3rd byte of scratchpad (16827f), Dallas Error code "
                     "was "},
        PositionCase{4, -1,
                     " During TMTouchByte,on attempt to read 4th byte, location 16827h, Dallas "
                     "Error code was ",
                     " TMTouchByte failed, 4th byte of scratchpad (16827i), Dallas Error code "
                     "was "},
        PositionCase{5, -7,
                     " During TMTouchByte,on attempt to read 5th byte, location 16827j, Dallas "
                     "Error code was ",
                     " TMTouchByte failed, 5th byte of scratchpad (16827k), Dallas Error code "
                     "was "},
        PositionCase{6, -32768,
                     " During TMTouchByte,on attempt to read 6th byte, location 16827m, Dallas "
                     "Error code was ",
                     " TMTouchByte failed, 6th byte of scratchpad (16827n), Dallas Error code "
                     "was "},
        PositionCase{7, -201,
                     " During TMTouchByte,on attempt to read 7th byte, location 16827o, Dallas "
                     "Error code was ",
                     " TMTouchByte failed, 7th byte of scratchpad (16827p), Dallas Error code "
                     "was "},
        PositionCase{8, -2,
                     " During TMTouchByte,on attempt to read 8th (last) byte, location 16827q, "
                     "Dallas Error code was ",
                     " TMTouchByte failed, 8th (and last, apart from checksum) byte of scratchpad "
                     "(16827r), Dallas Error code was "},
        PositionCase{9, -12,
                     " During TMTouchByte,on attempt to read checksum byte, location 16827s, "
                     "Dallas Error code was ",
                     " TMTouchByte failed, fetching checksum byte (16827t), Dallas Error code "
                     "was "}));

// ---- which session each call uses

TEST_F(ScratchpadReadTest, CommandUsesTheGivenHandleAndByteReadsTheMainWindowHandle) {
  // The two handles must differ, or the recorded calls could not show which one was used.
  const std::int32_t other = TMExtendedStartSession(2, ScriptedPort::kPortType, nullptr);
  ASSERT_GT(other, 0);
  ASSERT_NE(other, state_.liSessHdl);
  port_->clearCalls();
  // Eight zero bytes have the CRC 0, so this read runs to its end without an error.
  pushTouchBytes({0xBE, 0, 0, 0, 0, 0, 0, 0, 0, 0});

  const TudrReadScratchpad r = udrTryTMReadScratchpadAndValidate(other);

  EXPECT_FALSE(r.boErrSeenL);
  const auto calls = touchByteCalls();
  ASSERT_EQ(calls.size(), 10u);
  // The argument serves the command only. The byte reads go through a function that takes no
  // handle and uses the main window's liSessHdl.
  EXPECT_EQ(calls[0], SessionAndByte(other, 0xBE));
  for (std::size_t i = 1; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i], SessionAndByte(state_.liSessHdl, 0xFF)) << i;
  }
}

// ---- the single-byte read

struct ByteReadCase {
  std::int32_t answer;
  bool fails;
  // The low byte of the answer, or the whole negative code when the read fails.
  std::int16_t result;
};

class TouchByteRead : public ScriptedSessionTest,
                      public testing::WithParamInterface<ByteReadCase> {};

TEST_P(TouchByteRead, SendsAllOnesAndKeepsTheLowByteOrTheErrorCode) {
  port_->push(EntryPoint::TouchByte, GetParam().answer);
  const TudrTryTMEx0 r = udrTryTMTouchByteRead();
  EXPECT_EQ(r.boFail, GetParam().fails);
  EXPECT_EQ(r.siResult, GetParam().result);
  EXPECT_EQ(touchByteCalls(), (std::vector<SessionAndByte>{{state_.liSessHdl, 0xFF}}));
}

// 0x1A5 is cut to its low byte, 0xA5. Negative answers must be recognised before such a cut: -1
// would become 255, a valid byte, and -32768 would become 0.
INSTANTIATE_TEST_SUITE_P(Answers, TouchByteRead,
                         testing::Values(ByteReadCase{0, false, 0}, ByteReadCase{0x91, false, 0x91},
                                         ByteReadCase{255, false, 255},
                                         ByteReadCase{0x1A5, false, 0xA5},
                                         ByteReadCase{-1, true, -1}, ByteReadCase{-12, true, -12},
                                         ByteReadCase{-32768, true, -32768}));

}  // namespace
}  // namespace qtm614::onewire_test
