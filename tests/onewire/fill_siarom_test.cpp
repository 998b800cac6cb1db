/*
 * Checks how FillSIAROM turns the hexadecimal chip ID in one sChipID entry into the global siaROM
 * array. The fixture installs its own window state and fills the array with negative markers
 * before each test, so comparing all ten elements shows both what was written and what was left
 * alone. Pairs go from the front of the ID into elements 7 down to 0, so a bad pair leaves the
 * elements below it untouched.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "onewire/tmex_support.h"
#include "onewire/window_fields.h"

namespace {

using Rom = std::array<std::int16_t, 10>;

// Values no byte can have, so an element left alone is plain to see.
constexpr Rom kBefore{-1, -2, -3, -4, -5, -6, -7, -8, -9, -10};

Rom currentRom() {
  Rom rom{};
  for (std::size_t i = 0; i < rom.size(); ++i) rom[i] = siaROM[i];
  return rom;
}

void setRom(const Rom& rom) {
  for (std::size_t i = 0; i < rom.size(); ++i) siaROM[i] = rom[i];
}

class FillSiaRomTest : public testing::Test {
 protected:
  void SetUp() override {
    pOneWireWindowFields = &state_;
    setRom(kBefore);
  }
  void TearDown() override {
    // The global must not keep pointing at state_, which is destroyed with the fixture.
    pOneWireWindowFields = nullptr;
    setRom(Rom{});
  }
  OneWireWindowFields state_;
};

struct FillCase {
  std::string id;
  // False does not mean that the array is unchanged: pairs before the bad one have already been
  // stored.
  bool converts;
  Rom after;
};

class FillSiaRomCases : public FillSiaRomTest, public testing::WithParamInterface<FillCase> {};

TEST_P(FillSiaRomCases, LoadsThePairsInReverseAndStopsAtTheFirstBadOne) {
  state_.sChipID[0] = GetParam().id;
  EXPECT_EQ(FillSIAROM(0), GetParam().converts);
  EXPECT_EQ(currentRom(), GetParam().after);
}

// In "3900000AXC123428" the pairs 39, 00, 00 and 0A reach elements 7 to 4 as 57, 0, 0 and 10; XC
// ends the conversion, so elements 3 to 0 keep -4 to -1.
INSTANTIATE_TEST_SUITE_P(
    Ids, FillSiaRomCases,
    testing::Values(
        FillCase{"3900000ABC123428", true, {40, 52, 18, 188, 10, 0, 0, 57, -9, -10}},
        FillCase{"3900000abc123428", true, {40, 52, 18, 188, 10, 0, 0, 57, -9, -10}},
        FillCase{
            "B1017A3C12646128", true, {0x28, 0x61, 0x64, 0x12, 0x3C, 0x7A, 0x01, 0xB1, -9, -10}},
        FillCase{"FFFFFFFFFFFFFFFF", true, {255, 255, 255, 255, 255, 255, 255, 255, -9, -10}},
        // Only the first 16 characters count.
        FillCase{"3900000ABC123428FFFF", true, {40, 52, 18, 188, 10, 0, 0, 57, -9, -10}},
        FillCase{"3900000ABC1234280", true, {40, 52, 18, 188, 10, 0, 0, 57, -9, -10}},
        // A single last character converts as one digit; a missing pair does not.
        FillCase{"3900000ABC12342", true, {0x2, 52, 18, 188, 10, 0, 0, 57, -9, -10}},
        FillCase{"3900000ABC1234", false, {-1, 52, 18, 188, 10, 0, 0, 57, -9, -10}},
        FillCase{"", false, kBefore},
        // A bad pair first, in the middle and last.
        FillCase{"G900000ABC123428", false, kBefore},
        FillCase{"3900000AXC123428", false, {-1, -2, -3, -4, 10, 0, 0, 57, -9, -10}},
        FillCase{"3900000ABC1234Z8", false, {-1, 52, 18, 188, 10, 0, 0, 57, -9, -10}},
        // The typed form with dots, signs and blanks are no hexadecimal pairs.
        FillCase{"1111.2222.3333.4444", false, {-1, -2, -3, -4, -5, -6, 0x11, 0x11, -9, -10}},
        FillCase{"-100000ABC123428", false, kBefore},
        FillCase{"39 0000ABC123428", false, {-1, -2, -3, -4, -5, -6, -7, 0x39, -9, -10}}));

TEST_F(FillSiaRomTest, ReadsTheEntryItIsGiven) {
  state_.sChipID[0] = "3900000ABC123428";
  state_.sChipID[1] = "B1017A3C12646128";
  ASSERT_TRUE(FillSIAROM(1));
  EXPECT_EQ(currentRom(), (Rom{0x28, 0x61, 0x64, 0x12, 0x3C, 0x7A, 0x01, 0xB1, -9, -10}));
}

TEST_F(FillSiaRomTest, RefusesAnEntryThatDoesNotExist) {
  state_.sChipID[0] = "3900000ABC123428";
  // 2 is the first index past the two entries used above.
  EXPECT_FALSE(FillSIAROM(2));
  EXPECT_FALSE(FillSIAROM(255));
  EXPECT_EQ(currentRom(), kBefore);
}

TEST_F(FillSiaRomTest, RefusesWithoutAMainWindow) {
  state_.sChipID[0] = "3900000ABC123428";
  // The ID itself is valid, so only the null pointer can cause the refusal.
  pOneWireWindowFields = nullptr;
  EXPECT_FALSE(FillSIAROM(0));
  EXPECT_EQ(currentRom(), kBefore);
}

}  // namespace
