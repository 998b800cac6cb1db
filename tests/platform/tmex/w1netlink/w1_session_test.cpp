// The eight entry points on port type 20: the exact commands of every message, and what each
// answer means.

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/tmex/adapters/w1netlink/w1_channel.h"
#include "platform/tmex/network_search.h"
#include "tests/platform/tmex/w1netlink/w1_fixture.h"
#include "tests/support/reading_sequence.h"

namespace qtm614::w1netlink::testing {
namespace {

using tmex::RomId;
using tmex::simulated::kNetwork2ChipA;
using tmex::simulated::kNetwork2ChipB;
using tmex::simulated::kNetwork2ChipC;
using tmex::simulated::kPort1Chip;

const Bytes kNineReads(9, 0xFF);

class W1Session : public W1Test {
 protected:
  // A session on master N with the ROM loaded, set up (network 9's set-up answers 2); the
  // set-up's message forgotten.
  std::int32_t ready(std::uint32_t master, RomId rom) {
    const std::int32_t h = start(master);
    EXPECT_EQ(TMSetup(h), master == 9 ? 2 : 1);
    EXPECT_EQ(loadRom(h, rom), 1);
    messages();
    return h;
  }
};

TEST_F(W1Session, SetupIsAResetAndATouchOfFFh) {
  struct Case {
    std::uint32_t master;
    std::int16_t answer;
  };
  // An empty bus is still ready; a line held low reads as presence and zero slots: shorted.
  for (const Case c : {Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{9, 2}}) {
    const std::int32_t h = start(c.master);
    EXPECT_EQ(TMSetup(h), c.answer) << "master " << c.master;
    EXPECT_EQ(messages(), (std::vector<Commands>{{reset(), touch({0xFF})}}));
    TMEndSession(h);
  }
}

TEST_F(W1Session, SetupOfAMasterThatWentAwayAnswersNoAdapter) {
  const std::int32_t h = start(1);
  model.removeMaster(1);
  EXPECT_EQ(TMSetup(h), 0);
  EXPECT_EQ(TMAccess(h, state_.data()), -12);
}

// Both select with a search pass forced to the ROM: a Match ROM reads back the same whether a
// chip is there or not, and a DS2490's reset reports presence on an empty bus too.
TEST_F(W1Session, AccessAndStrongAccessAreAResetAndAForcedSearchPassInOneMessage) {
  struct Case {
    std::uint32_t master;
    RomId rom;
    std::int16_t answer;
  };
  const Case cases[] = {
      {1, kPort1Chip, 1},     {1, kNetwork2ChipA, 0}, {2, kNetwork2ChipA, 1},
      {2, kNetwork2ChipB, 1}, {2, kNetwork2ChipC, 1}, {2, kPort1Chip, 0},
      {3, kPort1Chip, 0},     {9, kPort1Chip, 0},  // empty; the line held low
  };
  for (const auto access : {&TMAccess, &TMStrongAccess}) {
    for (const Case& c : cases) {
      const std::int32_t h = ready(c.master, c.rom);
      EXPECT_EQ(access(h, state_.data()), c.answer)
          << "master " << c.master << " " << tmex::romToHex(c.rom);
      const std::vector<Commands> sent = messages();
      ASSERT_EQ(sent.size(), 1u);
      ASSERT_EQ(sent[0].size(), 2u);
      EXPECT_EQ(sent[0][0], reset());
      EXPECT_EQ(sent[0][1].data.size(), 1 + 24u) << "F0h and 24 bytes of slots";
      EXPECT_EQ(sent[0][1], touch(forcedSearchBytes(c.rom)));
      TMEndSession(h);
    }
  }
}

TEST_F(W1Session, TheNextTouchSendsTheSelectionAgainWithItsByte) {
  const std::int32_t h = ready(1, kPort1Chip);
  ASSERT_EQ(TMStrongAccess(h, state_.data()), 1);
  EXPECT_EQ(TMTouchByte(h, 0x44), 0x44);
  ASSERT_EQ(TMAccess(h, state_.data()), 1);
  EXPECT_EQ(TMTouchByte(h, 0xBE), 0xBE);
  const std::vector<Commands> expected = {
      {reset(), touch(forcedSearchBytes(kPort1Chip))},
      {reset(), touch(forcedSearchBytes(kPort1Chip)), touch({0x44})},
      {reset(), touch(forcedSearchBytes(kPort1Chip))},
      {reset(), touch(forcedSearchBytes(kPort1Chip)), touch({0xBE}), touch(kNineReads)},
  };
  EXPECT_EQ(messages(), expected);
}

TEST_F(W1Session, NineReadsAfterReadScratchpadComeFromItsMessage) {
  const std::int32_t h = ready(1, kPort1Chip);
  ASSERT_EQ(TMAccess(h, state_.data()), 1);
  const std::array<std::uint8_t, 9> pad = readScratchpad(h);
  EXPECT_TRUE(crcFits(pad));
  EXPECT_EQ(raw(pad), 0x0550) << "the power-on value: no conversion yet";
  EXPECT_EQ(messages().size(), 2u) << "the nine reads sent nothing";
  // The tenth read is a read of its own.
  EXPECT_EQ(TMTouchByte(h, 0xFF), 0xFF);
  EXPECT_EQ(messages(), (std::vector<Commands>{{touch({0xFF})}}));
}

TEST_F(W1Session, OnlyTheNextTouchCarriesTheSelection) {
  const std::int32_t h = ready(1, kPort1Chip);
  ASSERT_EQ(TMAccess(h, state_.data()), 1);
  EXPECT_EQ(TMTouchByte(h, 0x4E), 0x4E);  // Write Scratchpad, then TH, TL and config bare
  EXPECT_EQ(TMTouchByte(h, 0xBE), 0xBE);  // a TH of BEh is no Read Scratchpad: no read-ahead
  EXPECT_EQ(TMTouchByte(h, 0x46), 0x46);
  const std::vector<Commands> expected = {
      {reset(), touch(forcedSearchBytes(kPort1Chip))},
      {reset(), touch(forcedSearchBytes(kPort1Chip)), touch({0x4E})},
      {touch({0xBE})},
      {touch({0x46})},
  };
  EXPECT_EQ(messages(), expected);
}

TEST_F(W1Session, AnyOtherCallDropsTheSelectionAndTheReadAhead) {
  struct Case {
    const char* what;
    std::function<void(std::int32_t)> call;
  };
  const Case cases[] = {
      {"TMRom", [](std::int32_t h) { loadRom(h, kPort1Chip); }},
      {"TMOneWireLevel set", [](std::int32_t h) { TMOneWireLevel(h, 0, 1, 0); }},
      {"TMOneWireLevel read", [](std::int32_t h) { TMOneWireLevel(h, 1, 0, 0); }},
  };
  for (const Case& c : cases) {
    const std::int32_t h = ready(1, kPort1Chip);
    ASSERT_EQ(TMAccess(h, state_.data()), 1);
    c.call(h);
    EXPECT_EQ(TMTouchByte(h, 0xBE), 0xBE);
    const std::vector<Commands> dropped = messages();
    ASSERT_EQ(dropped.size(), 2u) << c.what;
    EXPECT_EQ(dropped[1], (Commands{touch({0xBE})})) << c.what << ": no selection, no read-ahead";

    ASSERT_EQ(TMAccess(h, state_.data()), 1);
    ASSERT_EQ(TMTouchByte(h, 0xBE), 0xBE);
    EXPECT_EQ(TMTouchByte(h, 0xFF), 0x50) << "from the read-ahead";
    c.call(h);
    EXPECT_EQ(TMTouchByte(h, 0xFF), 0xFF) << c.what << ": read from the bus, after the scratchpad";
    const std::vector<Commands> sent = messages();
    ASSERT_EQ(sent.size(), 3u) << c.what;
    EXPECT_EQ(sent[2], (Commands{touch({0xFF})})) << c.what;
    TMEndSession(h);
  }
}

TEST_F(W1Session, ASelectionThatNoLongerHoldsAnswersNoDevice) {
  // Network 7's chip is away at every fifth reset: set-up (1), three accesses (2-4), then the
  // touch's own reset (5).
  const std::int32_t h = ready(7, kPort1Chip);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(TMAccess(h, state_.data()), 1);
  EXPECT_EQ(TMTouchByte(h, 0x44), -7);
  // A line that became shorted after the forced pass: the pass sent again reads zeros.
  const std::int32_t k = ready(1, kPort1Chip);
  ASSERT_EQ(TMStrongAccess(k, state_.data()), 1);
  network(1).bus.setShorted(true);
  EXPECT_EQ(TMTouchByte(k, 0x44), -7);
}

TEST_F(W1Session, AWrittenOneThatReadsBackZeroAnswers255) {
  // Network 4's chip holds the line low once a function command starts.
  const std::int32_t h = ready(4, kPort1Chip);
  ASSERT_EQ(TMStrongAccess(h, state_.data()), 1);
  EXPECT_EQ(TMTouchByte(h, 0x44), 255);
  ASSERT_EQ(TMAccess(h, state_.data()), 1);
  EXPECT_EQ(TMTouchByte(h, 0xBE), 255);
  // Reads of a held line are zeros, not 255: only a lost written 1 shows the short.
  EXPECT_EQ(TMTouchByte(h, 0xFF), 0);
  EXPECT_EQ(TMTouchByte(h, 0x00), 0);
}

TEST_F(W1Session, OneWireLevelNeverTouchesTheBus) {
  struct Case {
    std::int16_t operation;
    std::int16_t level;
    std::int16_t prime;
    std::int16_t answer;
  };
  // Port type 20's answers; the argument rules of every port type are level_rules_test's.
  const Case cases[] = {
      {0, 0, 0, 0}, {0, 0, 1, 0},  {0, 0, 2, 0},  {0, 1, 0, 0}, {0, 1, 1, 0},
      {0, 1, 2, 0}, {0, 2, 0, -3}, {0, 2, 2, -3}, {1, 0, 0, 0},
  };
  const std::int32_t h = ready(1, kPort1Chip);
  for (const Case& c : cases) {
    EXPECT_EQ(TMOneWireLevel(h, c.operation, c.level, c.prime), c.answer)
        << c.operation << " " << c.level << " " << c.prime;
  }
  EXPECT_TRUE(messages().empty());
}

TEST_F(W1Session, RomAndEndSessionAsForEveryAdapter) {
  const std::int32_t h = ready(1, kPort1Chip);
  std::array<std::int16_t, 10> buffer{};
  buffer[9] = 77;
  EXPECT_EQ(TMRom(h, nullptr, buffer.data()), 1);
  EXPECT_EQ(buffer,
            (std::array<std::int16_t, 10>{0x28, 0x61, 0x64, 0x12, 0x3C, 0x7A, 0x01, 0xB1, 0, 77}));
  EXPECT_EQ(TMRom(h, nullptr, nullptr), -2);
  EXPECT_EQ(model.openTransports(), 1u);
  EXPECT_EQ(TMEndSession(h), 1);
  EXPECT_EQ(model.openTransports(), 0u);
  EXPECT_EQ(TMAccess(h, state_.data()), -200);
  EXPECT_TRUE(messages().empty());
}

TEST_F(W1Session, AMasterGoneDuringASessionAnswersMinus12) {
  const std::int32_t h = ready(1, kPort1Chip);
  model.removeMaster(1);
  EXPECT_EQ(TMAccess(h, state_.data()), -12);
  EXPECT_EQ(TMStrongAccess(h, state_.data()), -12);
  EXPECT_EQ(TMTouchByte(h, 0x44), -12);
  EXPECT_EQ(tmex::searchNetwork(h).status, -12);
  EXPECT_EQ(clock_->sleptMs(), 0u) << "ENODEV comes at once";
}

TEST_F(W1Session, ABusHeldPastTheDeadlineAnswersMinus12WithinIt) {
  struct Case {
    std::uint32_t heldMs;
    std::int16_t answer;
    std::uint64_t waitedMs;
  };
  // The kernel's thermometer driver holds the bus for a conversion: still answered.
  for (const Case c : {Case{750, 1, 750}, Case{1990, 1, 1990}, Case{2100, -12, 2000}}) {
    const std::int32_t h = ready(1, kPort1Chip);
    model.holdBus(1, std::chrono::milliseconds(c.heldMs));
    const std::uint64_t before = clock_->sleptMs();
    EXPECT_EQ(TMAccess(h, state_.data()), c.answer) << c.heldMs;
    EXPECT_EQ(clock_->sleptMs() - before, c.waitedMs) << c.heldMs;
    // The late replies of a request that timed out are dropped; the next call is answered.
    clock_->sleepMs(200);
    EXPECT_EQ(TMStrongAccess(h, state_.data()), 1) << c.heldMs;
    TMEndSession(h);
  }
}

TEST_F(W1Session, LostRepliesAnswerMinus12AndTheNextCallWorks) {
  const std::int32_t h = ready(1, kPort1Chip);
  model.loseRepliesOfNextRequest();
  EXPECT_EQ(TMAccess(h, state_.data()), -12);
  EXPECT_EQ(TMAccess(h, state_.data()), 1);
  EXPECT_EQ(TMTouchByte(h, 0xBE), 0xBE);
}

// The message of Read Scratchpad is reset, selection, BEh and the nine reads. A master removed
// at any of its commands answers garbage from there on: a failed selection, or a scratchpad whose
// CRC fails, never a good one; after that the master is gone.
TEST_F(W1Session, AMasterRemovedWhileItsCommandsRunNeverGivesAGoodScratchpad) {
  for (std::size_t from = 0; from < 4; ++from) {
    model.addMaster(1, network(1));  // back after the round before
    const std::int32_t h = ready(1, kPort1Chip);
    ASSERT_EQ(TMAccess(h, state_.data()), 1);
    model.removeMasterDuringNextMessage(1, from);
    const ::qtm614::testing::ScratchpadAnswers pad = ::qtm614::testing::readScratchpad(h);
    const std::int16_t command = pad.command;
    if (from == 3) {
      EXPECT_EQ(command, 0xBE) << "the selection and BEh went through";
    }
    if (command >= 0 && command != tmex::kTouchShorted) {
      EXPECT_FALSE(crcFits(pad.bytes())) << "garbage passed as a scratchpad, from command " << from;
    } else {
      EXPECT_TRUE(command == tmex::kNoDevice || command == tmex::kTouchShorted)
          << "from command " << from << ": " << command;
    }
    EXPECT_EQ(TMAccess(h, state_.data()), -12) << "from command " << from;
    TMEndSession(h);
  }
}

TEST_F(W1Session, SearchIsOneCommandAndKeepsValidIds) {
  for (const auto delivery :
       {W1KernelModel::Delivery::OneDatagramEach, W1KernelModel::Delivery::Bundled,
        W1KernelModel::Delivery::SplitBundles}) {
    model.delivery = delivery;
    const std::int32_t h = ready(2, 0);
    const tmex::SearchOutcome found = tmex::searchNetwork(h);
    EXPECT_EQ(found.status, 1);
    EXPECT_EQ(std::set<RomId>(found.roms.begin(), found.roms.end()),
              (std::set<RomId>{kNetwork2ChipA, kNetwork2ChipB, kNetwork2ChipC}));
    EXPECT_EQ(found.roms.size(), 3u);
    EXPECT_EQ(messages(), (std::vector<Commands>{{{CommandCode::Search, {}}}}));
    TMEndSession(h);
  }
  EXPECT_EQ(model.attachedSlaves(2).size(), 3u) << "the kernel attached the chips it found";
  const std::int32_t empty = ready(3, 0);
  const tmex::SearchOutcome none = tmex::searchNetwork(empty);
  EXPECT_EQ(none.status, 1);
  EXPECT_TRUE(none.roms.empty());
}

class W1Delivery : public W1Session,
                   public ::testing::WithParamInterface<W1KernelModel::Delivery> {};

TEST_P(W1Delivery, TheReadingSequenceReadsTheChip) {
  model.delivery = GetParam();
  const std::int32_t h = ready(1, kPort1Chip);
  ::qtm614::testing::ReadingOptions options;
  options.conversionWait = [this] { clock_->sleepMs(900); };
  const ::qtm614::testing::ReadingRecord r = ::qtm614::testing::readChip(h, kPort1Chip, options);
  const ::qtm614::testing::ReadingAnswers& a = r.answers;
  ASSERT_EQ(a.strongAccess, 1);
  ASSERT_EQ(a.convert, 0x44);
  ASSERT_EQ(a.pullUp, 0);
  ASSERT_EQ(a.release, 0);
  ASSERT_EQ(a.secondRom, 1);
  ASSERT_EQ(a.access, 1);
  EXPECT_EQ(a.readCommand, 0xBE);
  EXPECT_EQ(r.failedAt, "");
  EXPECT_TRUE(crcFits(r.scratchpad));
  EXPECT_GE(raw(r.scratchpad), 20 * 16 + 4);
  EXPECT_LE(raw(r.scratchpad), 21 * 16 + 12);
  EXPECT_EQ(messages().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Deliveries, W1Delivery,
                         ::testing::Values(W1KernelModel::Delivery::OneDatagramEach,
                                           W1KernelModel::Delivery::Bundled,
                                           W1KernelModel::Delivery::SplitBundles));

}  // namespace
}  // namespace qtm614::w1netlink::testing
