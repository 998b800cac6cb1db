// The TOUCH bytes of the two addressings and what their read-back means.

#include "platform/tmex/adapters/w1netlink/bus_commands.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/tmex/adapters/simulated/simulated_networks.h"

namespace qtm614::w1netlink {
namespace {

using Bytes = std::vector<std::uint8_t>;
using tmex::RomId;

Bytes repeated(Bytes pattern, int times) {
  Bytes out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), pattern.begin(), pattern.end());
  return out;
}

Bytes withSearchCommand(Bytes pass) {
  pass.insert(pass.begin(), 0xF0);
  return pass;
}

// The wired AND of a search pass forced to `forced`, as chips on a line answer it: every chip
// still in the pass puts its bit on the first read slot and the complement on the second, and
// drops out when the written bit is not its own. shortedLine: every slot reads 0.
Bytes lineAnswer(RomId forced, const std::vector<RomId>& chips, bool shortedLine = false) {
  const Bytes sent = forcedSearchBytes(forced);
  Bytes back(sent.size(), 0);
  if (shortedLine) return back;
  back[0] = sent[0];
  std::vector<RomId> in = chips;
  const auto setSlot = [&](std::size_t slot, bool value) {
    if (value) back[1 + slot / 8] |= static_cast<std::uint8_t>(1U << (slot % 8));
  };
  for (std::size_t n = 0; n < 64; ++n) {
    bool first = true;
    bool second = true;
    for (const RomId c : in) {
      const bool bit = ((c >> n) & 1U) != 0;
      first = first && bit;
      second = second && !bit;
    }
    const bool written = ((forced >> n) & 1U) != 0;
    setSlot(3 * n, first);
    setSlot(3 * n + 1, second);
    setSlot(3 * n + 2, written);
    std::erase_if(in, [&](RomId c) { return (((c >> n) & 1U) != 0) != written; });
  }
  return back;
}

TEST(W1BusCommands, AForcedSearchPassIsThreeSlotsPerRomBit) {
  struct Case {
    RomId rom;
    Bytes expected;
  };
  // Slots 1, 1, bit for every ROM bit, least significant bit first: eight ROM bits fill three
  // bytes. All zeros: 1,1,0 repeated is DBh B6h 6Dh.
  Bytes firstBitOne = repeated({0xDB, 0xB6, 0x6D}, 8);
  firstBitOne[0] = 0xDF;
  const Case cases[] = {
      {0, withSearchCommand(repeated({0xDB, 0xB6, 0x6D}, 8))},
      {~RomId{0}, withSearchCommand(Bytes(24, 0xFF))},
      {1, withSearchCommand(firstBitOne)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(forcedSearchBytes(c.rom), c.expected) << std::hex << c.rom;
    EXPECT_EQ(forcedSearchBytes(c.rom).size(), 1 + kForcedPassLength);
  }
}

TEST(W1BusCommands, AForcedPassHoldsOnlyWhenThatChipAnsweredEveryBit) {
  const RomId mine = tmex::simulated::kPort1Chip;
  const RomId other = tmex::simulated::kNetwork2ChipA;
  const RomId sibling = mine ^ (RomId{1} << 40);  // differs from mine in bit 40 only
  struct Case {
    const char* what;
    std::vector<RomId> chips;
    bool shorted;
    bool held;
  };
  const Case cases[] = {
      {"the chip alone", {mine}, false, true},
      {"the chip among others", {other, mine, sibling}, false, true},
      {"an empty bus reads ones", {}, false, false},
      {"only other chips", {other, sibling}, false, false},
      {"a shorted line reads zeros", {mine}, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(forcedSearchAnswered(mine, lineAnswer(mine, c.chips, c.shorted)), c.held) << c.what;
  }
  // A read-back of the wrong length never holds.
  Bytes cut = lineAnswer(mine, {mine});
  cut.pop_back();
  EXPECT_FALSE(forcedSearchAnswered(mine, cut));
  // A written 1 that came back as 0: the line was pulled low during the pass.
  Bytes pulled = lineAnswer(~RomId{0}, {~RomId{0}});
  pulled[24] &= 0x7F;
  EXPECT_FALSE(forcedSearchAnswered(~RomId{0}, pulled));
}

TEST(W1BusCommands, LostOneBits) {
  struct Case {
    std::uint8_t sent;
    std::uint8_t back;
    bool lost;
  };
  for (const Case c : {Case{0x44, 0x44, false}, Case{0x44, 0x40, true}, Case{0x44, 0x00, true},
                       Case{0x00, 0xFF, false}, Case{0xFF, 0x7F, true}, Case{0xBE, 0xBE, false}}) {
    EXPECT_EQ(lostOneBit(c.sent, c.back), c.lost) << int{c.sent} << " " << int{c.back};
  }
}

}  // namespace
}  // namespace qtm614::w1netlink
