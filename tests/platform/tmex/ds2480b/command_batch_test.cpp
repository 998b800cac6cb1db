/*
 * Checks how bytes for a DS2480B adapter are gathered into one write. The batch knows the mode the
 * adapter will be in, adds E1h before data and E3h before commands where that mode requires it,
 * and counts the answers to expect. The tests compare the exact bytes, the final mode and that
 * count.
 */
#include "platform/tmex/adapters/ds2480b/command_batch.h"

#include <gtest/gtest.h>

#include <vector>

namespace qtm614::ds2480b {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(CommandBatch, InsertsModeSwitchesOnlyWhereNeeded) {
  struct Case {
    const char* name;
    Mode start;
    bool dataFirst;
    Bytes expected;
    Mode end;
  };
  // From an unknown mode data needs E3h and then E1h: a lone E1h would be taken as data by an
  // adapter already in data mode.
  const Case cases[] = {
      {"command from command", Mode::Command, false, {0xC1}, Mode::Command},
      {"command from data", Mode::Data, false, {0xE3, 0xC1}, Mode::Command},
      {"command from unknown", Mode::Unknown, false, {0xE3, 0xC1}, Mode::Command},
      {"data from command", Mode::Command, true, {0xE1, 0x44}, Mode::Data},
      {"data from data", Mode::Data, true, {0x44}, Mode::Data},
      {"data from unknown", Mode::Unknown, true, {0xE3, 0xE1, 0x44}, Mode::Data},
  };
  for (const Case& c : cases) {
    CommandBatch batch(c.start);
    if (c.dataFirst) {
      batch.dataByte(0x44);
    } else {
      batch.command(0xC1, 1);
    }
    EXPECT_EQ(batch.bytes(), c.expected) << c.name;
    EXPECT_EQ(batch.mode(), c.end) << c.name;
    // The mode switches are not answered, so the count is 1 with or without them.
    EXPECT_EQ(batch.answerCount(), 1u) << c.name;
  }
}

TEST(CommandBatch, MatchRomInOneWriteWithAnswerIndexes) {
  CommandBatch batch(Mode::Command);
  EXPECT_EQ(batch.command(0xC1, 1), 0u);
  const Bytes rom = {0x55, 0x28, 0x61, 0x64, 0x12, 0x3C, 0x7A, 0xE3, 0xB1};
  // The index is the position of the byte's answer, with the reset at 0. The doubled E3h is
  // answered once, so 12 bytes written give 10 answers.
  for (std::size_t i = 0; i < rom.size(); ++i) EXPECT_EQ(batch.dataByte(rom[i]), i + 1);
  EXPECT_EQ(batch.bytes(),
            (Bytes{0xC1, 0xE1, 0x55, 0x28, 0x61, 0x64, 0x12, 0x3C, 0x7A, 0xE3, 0xE3, 0xB1}));
  EXPECT_EQ(batch.answerCount(), 10u);
  EXPECT_EQ(batch.mode(), Mode::Data);
}

TEST(CommandBatch, SearchPassLayout) {
  CommandBatch batch(Mode::Data);
  batch.command(0xC1, 1);
  batch.dataByte(0xF0);
  // Switching the search accelerator gives no answer, hence the 0. The 18 answers are one for the
  // reset, one for F0h and 16 for the search bytes.
  batch.command(0xB1, 0);
  for (int i = 0; i < 16; ++i) batch.dataByte(0x00);
  batch.command(0xA1, 0);
  Bytes expected = {0xE3, 0xC1, 0xE1, 0xF0, 0xE3, 0xB1, 0xE1};
  expected.insert(expected.end(), 16, 0x00);
  expected.insert(expected.end(), {0xE3, 0xA1});
  EXPECT_EQ(batch.bytes(), expected);
  EXPECT_EQ(batch.answerCount(), 18u);
  EXPECT_EQ(batch.mode(), Mode::Command);
}

TEST(CommandBatch, SwitchToCommandModeAtTheEnd) {
  CommandBatch fromData(Mode::Data);
  fromData.switchToCommandMode();
  EXPECT_EQ(fromData.bytes(), Bytes{0xE3});
  CommandBatch fromCommand(Mode::Command);
  fromCommand.switchToCommandMode();
  EXPECT_TRUE(fromCommand.empty());
  EXPECT_EQ(fromCommand.answerCount(), 0u);
}

}  // namespace
}  // namespace qtm614::ds2480b
