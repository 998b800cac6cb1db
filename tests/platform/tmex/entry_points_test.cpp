// The eight entry points on the simulated port type: results and error codes.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/network_search.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/session_table.h"
#include "tests/platform/tmex/library_fixture.h"

namespace qtm614::tmex {
namespace {

using testing::LibraryTest;

using TmexSessions = LibraryTest;

TEST_F(TmexSessions, StartAnswersByPortTypeAndNumber) {
  struct Case {
    std::int16_t portType;
    std::int16_t portNum;
    bool opens;
    std::int32_t failure;
  };
  // On port type 0 a number without a port answers 0, while a port type that has no driver answers
  // -201 even for port 1. The failure field counts only where opens is false.
  const Case cases[] = {
      {0, 1, true, 0},   {0, 9, true, 0},     {0, 0, false, 0},     {0, 11, false, 0},
      {0, -1, false, 0}, {3, 1, false, -201}, {91, 1, false, -201}, {-1, 1, false, -201},
  };
  for (const Case& c : cases) {
    const std::int32_t h = TMExtendedStartSession(c.portNum, c.portType, nullptr);
    if (c.opens) {
      EXPECT_GE(h, kFirstSessionHandle) << c.portType << "/" << c.portNum;
      EXPECT_EQ(TMEndSession(h), 1);
    } else {
      EXPECT_EQ(h, c.failure) << c.portType << "/" << c.portNum;
    }
  }
}

TEST_F(TmexSessions, HandlesStartHighAndAreNeverReused) {
  std::set<std::int32_t> seen;
  std::int32_t previous = 0;
  for (int i = 0; i < 20; ++i) {
    // Runs through ports 1 to 9 and round again: i = 0 opens port 1, i = 8 port 9, i = 9 port 1.
    const std::int32_t h = TMExtendedStartSession(static_cast<std::int16_t>(1 + i % 9), 0, nullptr);
    EXPECT_GT(h, 2);  // never a value the callers keep for failures
    EXPECT_GT(h, previous);
    EXPECT_TRUE(seen.insert(h).second);
    previous = h;
    // Half of the sessions stay open, so later starts also take over ports in use: i = 1 leaves
    // port 2 open and i = 10 opens it again. Handles must keep rising either way.
    if (i % 2 == 0) {
      EXPECT_EQ(TMEndSession(h), 1);
    }
  }
  // The test reset ends everything; counting goes on.
  resetLibraryForTests();
  EXPECT_GT(TMExtendedStartSession(1, 0, nullptr), previous);
}

TEST_F(TmexSessions, EveryEntryPointAnswersMinus200ForUnknownAndEndedHandles) {
  const std::int32_t ended = TMExtendedStartSession(1, 0, nullptr);
  ASSERT_EQ(TMEndSession(ended), 1);
  // A real array, because TMRom answers a null one with kBadArgument and this test is about the
  // handle.
  std::int16_t rom[10] = {0x28};
  // Wraps the entry points in one signature, so that each is tried with the same bad handles.
  // TMEndSession is among them: ending a session twice is an error too.
  const std::vector<std::pair<std::string, std::function<std::int16_t(std::int32_t)>>> calls = {
      {"TMSetup", [](std::int32_t h) { return TMSetup(h); }},
      {"TMRom", [&](std::int32_t h) { return TMRom(h, nullptr, rom); }},
      {"TMStrongAccess", [](std::int32_t h) { return TMStrongAccess(h, nullptr); }},
      {"TMAccess", [](std::int32_t h) { return TMAccess(h, nullptr); }},
      {"TMTouchByte", [](std::int32_t h) { return TMTouchByte(h, 0xFF); }},
      {"TMOneWireLevel", [](std::int32_t h) { return TMOneWireLevel(h, 0, 0, 0); }},
      {"TMEndSession", [](std::int32_t h) { return TMEndSession(h); }},
  };
  // The handles are one already ended, three below the range ever given out, and one far above the
  // last issued.
  for (const auto& [name, call] : calls) {
    for (const std::int32_t h :
         {ended, std::int32_t{0}, std::int32_t{2}, std::int32_t{-5}, ended + 1000}) {
      EXPECT_EQ(call(h), kInvalidSession) << name << " handle " << h;
    }
  }
  // The search has no return code of its own and passes the handle error on in its status.
  EXPECT_EQ(searchNetwork(ended).status, kInvalidSession);
}

TEST_F(TmexSessions, ANewSessionOnAPortTakesItOver) {
  const std::int32_t first = open(1);
  const std::int32_t other = open(2);
  // The same port as first, whose handle is dead from here on; the session on port 2 is not
  // touched.
  const std::int32_t second = open(1);
  EXPECT_NE(first, second);
  EXPECT_EQ(TMSetup(first), kInvalidSession);
  EXPECT_EQ(TMSetup(second), 1);
  EXPECT_EQ(TMSetup(other), 1);
  // Three sessions were started and one was taken over, which leaves two.
  EXPECT_EQ(openSessionCount(0), 2U);
}

TEST_F(TmexSessions, TakeoverEndsTheOlderSessionsStrongPullUp) {
  const std::int32_t first = open(1);
  // The arguments after the handle are operation, level and prime: 0 sets, 1 is the strong
  // pull-up, 0 means now. Success returns the level that was set.
  ASSERT_EQ(TMOneWireLevel(first, 0, 1, 0), 1);
  EXPECT_TRUE(simulated::simulatedNetwork(1)->bus.strongPullUpOn());
  // The new handle is not needed: starting the session is what must switch the pull-up off.
  open(1);
  EXPECT_FALSE(simulated::simulatedNetwork(1)->bus.strongPullUpOn());
}

using TmexSetup = LibraryTest;

TEST_F(TmexSetup, AnswersByNetwork) {
  struct Case {
    std::int16_t network;
    std::int16_t setup;
  };
  // Only the shorted network 9 answers 2. An empty bus (3) counts as ready, and so does network 4,
  // whose short shows only once a command is sent.
  for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{4, 1}, Case{5, 1}, Case{6, 1},
                        Case{7, 1}, Case{8, 1}, Case{9, 2}}) {
    const std::int32_t h = TMExtendedStartSession(c.network, 0, nullptr);
    ASSERT_GT(h, 0);
    EXPECT_EQ(TMSetup(h), c.setup) << "network " << c.network;
    // A second set-up must give the same answer, so callers may repeat it.
    EXPECT_EQ(TMSetup(h), c.setup) << "again, network " << c.network;
  }
}

using TmexRom = LibraryTest;

TEST_F(TmexRom, LoadsLowBytesAndCopiesBack) {
  const std::int32_t h = open(1);
  // A first element of 0 asks TMRom to copy the session's ROM out; any other family byte there
  // loads the array.
  std::int16_t empty[10] = {0};
  // Nothing loaded yet: zeros come back.
  EXPECT_EQ(TMRom(h, nullptr, empty), 1);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(empty[k], 0);

  // Only the low byte of each element counts: 0x128 becomes 28h, and -0x4F becomes B1h (256 - 79 =
  // 177). Elements 8 and 9 are not part of the ROM.
  std::int16_t load[10] = {0x128, 0x61, 0x64, 0x12, 0x3C, 0x7A, 0x01, -0x4F, 77, 88};
  EXPECT_EQ(TMRom(h, state_.data(), load), 1);
  // The 5 and 6 are markers past the eight ROM bytes and must come back unchanged.
  std::int16_t back[10] = {0, 0, 0, 0, 0, 0, 0, 0, 5, 6};
  EXPECT_EQ(TMRom(h, state_.data(), back), 1);
  const std::int16_t expected[10] = {0x28, 0x61, 0x64, 0x12, 0x3C, 0x7A, 0x01, 0xB1, 5, 6};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(back[k], expected[k]) << "element " << k;
  // The low bytes were the port-1 chip: it answers.
  EXPECT_EQ(TMStrongAccess(h, state_.data()), 1);
  EXPECT_EQ(TMRom(h, state_.data(), nullptr), kBadArgument);
}

TEST_F(TmexRom, EachSessionHasItsOwnRom) {
  const std::int32_t a = open(1);
  const std::int32_t b = open(2);
  loadRom(a, simulated::kPort1Chip);
  loadRom(b, simulated::kNetwork2ChipB);
  std::int16_t backA[10] = {0};
  std::int16_t backB[10] = {0};
  // No state buffer is passed, so what comes back is the ROM kept with the session.
  TMRom(a, nullptr, backA);
  TMRom(b, nullptr, backB);
  EXPECT_EQ(backA[7], romByte(simulated::kPort1Chip, 7));
  EXPECT_EQ(backB[7], romByte(simulated::kNetwork2ChipB, 7));
}

using TmexAccess = LibraryTest;

TEST_F(TmexAccess, AccessAndStrongAccessByNetworkAndRom) {
  // access tells whether any chip gave a presence pulse after the reset; strongAccess tells
  // whether the chip with this very ROM is there.
  struct Case {
    std::int16_t network;
    RomId rom;
    std::int16_t access;
    std::int16_t strongAccess;
  };
  const RomId absent = romWithCrc(0x0000000000ABCD28ULL);
  const Case cases[] = {
      {1, simulated::kPort1Chip, 1, 1},
      {1, absent, 1, 0},  // a presence pulse, but not from that chip
      {2, simulated::kNetwork2ChipA, 1, 1},
      {2, simulated::kNetwork2ChipB, 1, 1},
      {2, simulated::kNetwork2ChipC, 1, 1},
      {2, simulated::kPort1Chip, 1, 0},
      {3, simulated::kPort1Chip, 0, 0},
      {4, simulated::kPort1Chip, 1, 1},
      {9, simulated::kPort1Chip, 0, 0},
  };
  for (const Case& c : cases) {
    const std::int32_t h = TMExtendedStartSession(c.network, 0, nullptr);
    // The answer is left unchecked, since network 9 reports a short here and must still go through
    // both access calls.
    TMSetup(h);
    ASSERT_EQ(loadRom(h, c.rom), 1);
    EXPECT_EQ(TMAccess(h, state_.data()), c.access)
        << "network " << c.network << " " << romToHex(c.rom);
    EXPECT_EQ(TMStrongAccess(h, state_.data()), c.strongAccess)
        << "network " << c.network << " " << romToHex(c.rom);
  }
}

TEST_F(TmexAccess, TheAddressedChipAloneAnswers) {
  for (const RomId rom :
       {simulated::kNetwork2ChipA, simulated::kNetwork2ChipB, simulated::kNetwork2ChipC}) {
    const std::int32_t h = open(2);
    loadRom(h, rom);
    // Both ways of selecting must leave one chip talking. If several answered together, their bits
    // would mix on the line and the CRC would not fit.
    for (const bool strong : {false, true}) {
      ASSERT_EQ(strong ? TMStrongAccess(h, nullptr) : TMAccess(h, nullptr), 1);
      const auto pad = readScratchpad(h);
      EXPECT_TRUE(crcFits(pad)) << romToHex(rom) << (strong ? " strong" : "");
      // Byte 4 differs by family: FFh is a reserved byte in family 10h, while 7Fh is a DS18B20's
      // configuration for 12 bits.
      EXPECT_EQ(pad[4], romFamily(rom) == 0x10 ? 0xFF : 0x7F);
    }
  }
}

TEST_F(TmexAccess, WrongRomSelectsNobody) {
  const std::int32_t h = open(1);
  loadRom(h, romWithCrc(0x0000000000ABCD28ULL));
  // Gives 1 although no chip has this ROM: the reset's presence pulse comes from the chip on port
  // 1, which then drops out at Match ROM.
  ASSERT_EQ(TMAccess(h, nullptr), 1);
  const auto pad = readScratchpad(h);
  // Nobody pulls the line low during the read slots, so each bit reads as 1 and each byte as FFh.
  for (const std::uint8_t b : pad) EXPECT_EQ(b, 0xFF);
}

using TmexTouchByte = LibraryTest;

// Network 3 has no chips, so what is read is just what was sent, cut to its low byte: 0x1A5 gives
// A5h and -1 gives FFh.
TEST_F(TmexTouchByte, EchoesOnAnIdleBusAndWrapsTo8Bits) {
  const std::int32_t h = open(3);
  struct Case {
    std::int16_t sent;
    std::int16_t seen;
  };
  for (const Case& c : {Case{0x44, 0x44}, Case{0xBE, 0xBE}, Case{0xFF, 0xFF}, Case{0x00, 0x00},
                        Case{0x1A5, 0xA5}, Case{-1, 0xFF}}) {
    EXPECT_EQ(TMTouchByte(h, c.sent), c.seen) << c.sent;
  }
}

TEST_F(TmexTouchByte, AShortedBusAnswers255) {
  const std::int32_t h4 = open(4);
  loadRom(h4, simulated::kPort1Chip);
  ASSERT_EQ(TMAccess(h4, nullptr), 1);
  // The access before it succeeds; the short shows only in the command's answer, 255 where 44h
  // would be the echo.
  EXPECT_EQ(TMTouchByte(h4, 0x44), kTouchShorted);
  ASSERT_EQ(TMAccess(h4, nullptr), 1);
  EXPECT_EQ(TMTouchByte(h4, 0xBE), kTouchShorted);

  const std::int32_t h9 = TMExtendedStartSession(9, 0, nullptr);
  EXPECT_EQ(TMSetup(h9), 2);
  // An idle bus also answers 255 to a sent FFh. Here it is the set-up's 2 that tells the short
  // apart.
  EXPECT_EQ(TMTouchByte(h9, 0xFF), kTouchShorted);
}

using TmexLevel = LibraryTest;

TEST_F(TmexLevel, SetAndReadResults) {
  struct Case {
    // Operation 0 sets and 1 reads. Level is 0 normal, 1 strong pull-up, 2 break, 3 program pulse.
    // Prime is 0 at once, 1 after the next bit, 2 after the next byte.
    std::int16_t operation, level, prime;
    std::int16_t result;
    std::int16_t readAfter;  // TMOneWireLevel(read) right after
    bool pullUpOnLine;
  };
  // Two kinds of refusal: -2 for a value outside the known ones, -3 for known values in a
  // combination that is not offered. Either way the line stays normal.
  const Case cases[] = {
      {0, 0, 0, 0, 0, false},   {0, 1, 0, 1, 1, true},
      {0, 1, 1, 1, 0, false},  // armed: the line is still normal
      {0, 1, 2, 1, 0, false},   {0, 2, 0, 2, 2, false},
      {0, 3, 0, -3, 0, false},  // the program pulse is never sent
      {0, 3, 1, -3, 0, false},  {0, 3, 2, -3, 0, false},
      {0, 0, 1, -3, 0, false},  {0, 0, 2, -3, 0, false},
      {0, 2, 2, -3, 0, false},  {2, 0, 0, -2, 0, false},
      {-1, 0, 0, -2, 0, false}, {0, 4, 0, -2, 0, false},
      {0, -1, 0, -2, 0, false}, {0, 1, 3, -2, 0, false},
      {1, 0, 0, 0, 0, false},   {1, 3, 7, 0, 0, false},  // a read ignores level and prime
  };
  for (const Case& c : cases) {
    // A new session for each row, so that a pull-up armed by one row cannot come on in the next.
    const std::int32_t h = open(1);
    EXPECT_EQ(TMOneWireLevel(h, c.operation, c.level, c.prime), c.result)
        << c.operation << "," << c.level << "," << c.prime;
    EXPECT_EQ(TMOneWireLevel(h, 1, 0, 0), c.readAfter)
        << c.operation << "," << c.level << "," << c.prime;
    EXPECT_EQ(simulated::simulatedNetwork(1)->bus.strongPullUpOn(), c.pullUpOnLine);
    TMEndSession(h);
  }
}

TEST_F(TmexLevel, ArmedAfterTheNextByteComesOnWithTheByteAndTrafficEndsIt) {
  const std::int32_t h = open(1);
  const devices::SimulatedBus& bus = simulated::simulatedNetwork(1)->bus;
  loadRom(h, simulated::kPort1Chip);
  ASSERT_EQ(TMAccess(h, nullptr), 1);
  // Prime 2 only arms the pull-up; the line stays normal until the next byte has gone out.
  ASSERT_EQ(TMOneWireLevel(h, 0, 1, 2), 1);
  EXPECT_EQ(TMTouchByte(h, 0x44), 0x44);
  EXPECT_TRUE(bus.strongPullUpOn());
  EXPECT_EQ(TMOneWireLevel(h, 1, 0, 0), 1);
  // Sending FFh makes eight read slots, and a chip that is busy converting answers each with 0.
  // The same traffic ends the pull-up.
  EXPECT_EQ(TMTouchByte(h, 0xFF), 0x00);  // still converting
  EXPECT_FALSE(bus.strongPullUpOn());
  EXPECT_EQ(TMOneWireLevel(h, 1, 0, 0), 0);
}

TEST_F(TmexLevel, ArmedAfterTheNextBitIsOverByTheEndOfTheByte) {
  const std::int32_t h = open(3);
  // Prime 1 brings the pull-up on after the first bit of the next byte. The other seven bits are
  // traffic that ends it, so none is left once the call returns.
  ASSERT_EQ(TMOneWireLevel(h, 0, 1, 1), 1);
  EXPECT_EQ(TMTouchByte(h, 0x5A), 0x5A);
  EXPECT_EQ(TMOneWireLevel(h, 1, 0, 0), 0);
  EXPECT_FALSE(simulated::simulatedNetwork(3)->bus.strongPullUpOn());
}

TEST_F(TmexLevel, SettingNormalOrAccessCancelsAnArmedPullUp) {
  // An access and an explicit return to normal must both disarm the pull-up.
  for (const bool byAccess : {false, true}) {
    const std::int32_t h = open(1);
    loadRom(h, simulated::kPort1Chip);
    ASSERT_EQ(TMOneWireLevel(h, 0, 1, 2), 1);
    if (byAccess) {
      ASSERT_EQ(TMAccess(h, nullptr), 1);
    } else {
      ASSERT_EQ(TMOneWireLevel(h, 0, 0, 0), 0);
    }
    // This byte would bring the pull-up on if it were still armed.
    TMTouchByte(h, 0x44);
    EXPECT_FALSE(simulated::simulatedNetwork(1)->bus.strongPullUpOn()) << byAccess;
    TMEndSession(h);
  }
}

TEST_F(TmexLevel, BreakHoldsTheLineLowUntilNormal) {
  const std::int32_t h = open(1);
  const devices::SimulatedBus& bus = simulated::simulatedNetwork(1)->bus;
  EXPECT_EQ(TMOneWireLevel(h, 0, 2, 0), 2);
  EXPECT_TRUE(bus.heldLow());
  // No return to normal is needed in between: setting the pull-up also releases the line from the
  // break.
  EXPECT_EQ(TMOneWireLevel(h, 0, 1, 0), 1);  // from break straight to the pull-up
  EXPECT_FALSE(bus.heldLow());
  EXPECT_TRUE(bus.strongPullUpOn());
  EXPECT_EQ(TMOneWireLevel(h, 0, 0, 0), 0);
  EXPECT_FALSE(bus.strongPullUpOn());
}

TEST_F(TmexLevel, EndSessionEndsAStrongPullUpOrABreak) {
  for (const std::int16_t level : {std::int16_t{1}, std::int16_t{2}}) {
    const std::int32_t h = open(1);
    // Level 1 holds the line strongly high and level 2 holds it low; neither may outlast the
    // session.
    ASSERT_EQ(TMOneWireLevel(h, 0, level, 0), level);
    EXPECT_EQ(TMEndSession(h), 1);
    const devices::SimulatedBus& bus = simulated::simulatedNetwork(1)->bus;
    EXPECT_FALSE(bus.strongPullUpOn()) << level;
    EXPECT_FALSE(bus.heldLow()) << level;
  }
}

using TmexSearch = LibraryTest;

TEST_F(TmexSearch, SearchNetworkByNetwork) {
  struct Case {
    std::int16_t network;
    std::int16_t status;
    // A set, because the order in which the search finds the chips is not part of the check.
    std::set<RomId> roms;
  };
  const Case cases[] = {
      {1, 1, {simulated::kPort1Chip}},
      {2, 1, {simulated::kNetwork2ChipA, simulated::kNetwork2ChipB, simulated::kNetwork2ChipC}},
      {3, 0, {}},
      {4, 1, {simulated::kPort1Chip}},
      {6, 1, {simulated::kParasiteChip}},
      {9, 2, {}},
  };
  for (const Case& c : cases) {
    const std::int32_t h = TMExtendedStartSession(c.network, 0, nullptr);
    TMSetup(h);
    // Serves as a marker: the search must leave the session's loaded ROM alone, even on networks
    // that do not have this chip.
    loadRom(h, simulated::kNetwork2ChipB);
    const SearchOutcome s = searchNetwork(h);
    EXPECT_EQ(s.status, c.status) << "network " << c.network;
    EXPECT_EQ(std::set<RomId>(s.roms.begin(), s.roms.end()), c.roms) << "network " << c.network;
    // The set above would hide a chip reported twice; comparing the sizes catches it.
    EXPECT_EQ(s.roms.size(), c.roms.size()) << "each once, network " << c.network;
    std::int16_t back[10] = {0};
    TMRom(h, nullptr, back);
    EXPECT_EQ(back[7], romByte(simulated::kNetwork2ChipB, 7)) << "the loaded ROM stays";
  }
}

}  // namespace
}  // namespace qtm614::tmex
