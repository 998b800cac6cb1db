/*
 * Checks the CRC-8 of the 1-Wire bus against known sums, the conversions of a ROM id between
 * bytes, number and hexadecimal text, and the ids of the simulated chips. The last part uses the
 * CRC functions on those constants, so a mistyped id shows up here before it confuses a search
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/crc8.h"
#include "platform/tmex/rom_id.h"

namespace qtm614::tmex {
namespace {

TEST(TmexCrc8, CheckValues) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::uint8_t crc;
  };
  // The nine digits are the customary check text for a CRC, and A1h is the known result for this
  // one.
  const std::string text = "123456789";
  const std::vector<Case> cases = {
      {std::vector<std::uint8_t>(text.begin(), text.end()), 0xA1},
      {{0x28, 0xFF, 0xC9, 0x30, 0xC2, 0x15, 0x01}, 0x80},
      {{0x50, 0x05, 0x4B, 0x46, 0x7F, 0xFF, 0x0C, 0x10}, 0x1C},
      {{0x50, 0x05, 0x4B, 0x46, 0x1F, 0xFF, 0x1F, 0x10}, 0x35},
      {{0, 0, 0, 0, 0, 0, 0, 0}, 0x00},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0xC9},
      {{0, 0, 0, 0, 0, 0, 0, 1}, 0x5E},
      {{0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xA2}, 0x00},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(crc8(c.bytes), c.crc) << "bytes " << c.bytes.size();
    // A sequence followed by its own CRC gives 0.
    std::vector<std::uint8_t> withCrc = c.bytes;
    withCrc.push_back(c.crc);
    EXPECT_EQ(crc8(withCrc), 0);
  }
}

TEST(TmexRomId, HexTextIsMostSignificantByteFirst) {
  // The bytes come in line order, family first, so byte 0 is the lowest of the number and the text
  // reads in reverse.
  const RomId rom = romFromBytes({0x28, 0x61, 0x64, 0x12, 0x3C, 0x7A, 0x01, 0xB1});
  EXPECT_EQ(romToHex(rom), "B1017A3C12646128");
  EXPECT_EQ(romFamily(rom), 0x28);
  EXPECT_EQ(romByte(rom, 7), 0xB1);
  EXPECT_EQ(romFromHex("b1017a3c12646128"), rom);
  // One digit short, one too many, a letter beyond F and a blank inside must each be refused.
  for (const char* bad :
       {"", "B1017A3C1264612", "B1017A3C126461289", "B1017A3C1264612G", "B1017A3C 2646128"}) {
    EXPECT_FALSE(romFromHex(bad).has_value()) << bad;
  }
}

TEST(TmexRomId, EverySimulatedChipHasAValidCrcAndItsFamily) {
  struct Case {
    RomId rom;
    std::uint8_t family;
  };
  for (const Case& c :
       {Case{simulated::kPort1Chip, 0x28}, Case{simulated::kNetwork2ChipA, 0x28},
        Case{simulated::kNetwork2ChipB, 0x28}, Case{simulated::kNetwork2ChipC, 0x10},
        Case{simulated::kParasiteChip, 0x28}}) {
    EXPECT_TRUE(romCrcValid(c.rom)) << romToHex(c.rom);
    EXPECT_EQ(romFamily(c.rom), c.family) << romToHex(c.rom);
    EXPECT_EQ(romWithCrc(c.rom), c.rom);
  }
  // A CRC detects a single flipped bit wherever it is; here it is bit 20.
  EXPECT_FALSE(romCrcValid(simulated::kPort1Chip ^ (RomId{1} << 20)));
}

}  // namespace
}  // namespace qtm614::tmex
