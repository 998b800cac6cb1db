#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "onewire/tmex_support.h"

namespace {

using WireBytes = std::array<std::uint8_t, 8>;

// An independent byte-at-a-time form of the 1-Wire CRC-8 (reflected polynomial 0x8C).
std::uint8_t referenceCrc8(const std::uint8_t* data, std::size_t size) {
  std::uint8_t crc = 0;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint8_t>((crc & 1) ? (crc >> 1) ^ 0x8C : crc >> 1);
    }
  }
  return crc;
}

// bCalcChecksum takes the first byte on the wire as its last argument.
std::uint8_t checksumOfWireOrder(const WireBytes& w) {
  return bCalcChecksum(w[7], w[6], w[5], w[4], w[3], w[2], w[1], w[0]);
}

TEST(ByteWiseCrc8, GivesTheStandardCheckValue) {
  constexpr std::string_view kText = "123456789";
  EXPECT_EQ(referenceCrc8(reinterpret_cast<const std::uint8_t*>(kText.data()), kText.size()), 0xA1);
}

struct CheckValue {
  WireBytes bytes;
  std::uint8_t crc;
};

class BCalcChecksumCheckValues : public testing::TestWithParam<CheckValue> {};

TEST_P(BCalcChecksumCheckValues, MatchesTheKnownValue) {
  EXPECT_EQ(checksumOfWireOrder(GetParam().bytes), GetParam().crc);
  EXPECT_EQ(referenceCrc8(GetParam().bytes.data(), 8), GetParam().crc);
}

// A leading zero byte leaves a CRC that starts at 0 unchanged, so seven-byte values fit too.
INSTANTIATE_TEST_SUITE_P(
    Known, BCalcChecksumCheckValues,
    testing::Values(
        CheckValue{{0x50, 0x05, 0x4B, 0x46, 0x7F, 0xFF, 0x0C, 0x10}, 0x1C},
        CheckValue{{0x50, 0x05, 0x4B, 0x46, 0x1F, 0xFF, 0x1F, 0x10}, 0x35},
        CheckValue{{0, 0, 0, 0, 0, 0, 0, 0}, 0x00},
        CheckValue{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0xC9},
        CheckValue{{0, 0, 0, 0, 0, 0, 0, 0x01}, 0x5E},
        CheckValue{{0x00, 0x28, 0xFF, 0xC9, 0x30, 0xC2, 0x15, 0x01}, 0x80},
        // A value followed by its own CRC gives 0.
        CheckValue{{0x28, 0xFF, 0xC9, 0x30, 0xC2, 0x15, 0x01, 0x80}, 0x00},
        CheckValue{{0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xA2}, 0x00},
        // The ROM ID of the simulated network's chip, B1017A3C12646128, family byte first.
        CheckValue{{0x28, 0x61, 0x64, 0x12, 0x3C, 0x7A, 0x01, 0xB1}, 0x00}));

TEST(BCalcChecksum, AgreesWithTheBytewiseFormOnRandomInput) {
  std::mt19937 random(20160829);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 20000; ++round) {
    WireBytes w{};
    for (auto& b : w) b = static_cast<std::uint8_t>(byte(random));
    ASSERT_EQ(checksumOfWireOrder(w), referenceCrc8(w.data(), w.size())) << "round " << round;
  }
}

}  // namespace
