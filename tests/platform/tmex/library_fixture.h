#pragma once
// Every test of the library starts from a clean library on a virtual clock.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platform/clock/virtual_clock.h"
#include "platform/tmex/rom_id.h"
#include "platform/tmex/testing/library_reset.h"
#include "platform/tmex/tmex_api.h"
#include "tests/support/rom_loading.h"
#include "tests/support/scratchpad_reading.h"

namespace qtm614::tmex::testing {

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { resetLibraryForTests(); }
  void TearDown() override { resetLibraryForTests(); }

  // A session on a simulated network, set up; fails the test if it cannot be had.
  std::int32_t open(std::int16_t network) {
    const std::int32_t h = TMExtendedStartSession(network, 0, nullptr);
    EXPECT_GT(h, 0) << "network " << network;
    EXPECT_EQ(TMSetup(h), 1) << "network " << network;
    return h;
  }

  // TMRom with the chip's ROM ID, the fixture's state buffer passed.
  static std::int16_t loadRom(std::int32_t h, RomId rom) {
    return ::qtm614::testing::loadRom(h, rom, state_.data());
  }

  // Read Scratchpad after the chip has been addressed (tests/support): its nine bytes, the
  // command's echo checked.
  static std::array<std::uint8_t, 9> readScratchpad(std::int32_t h) {
    const ::qtm614::testing::ScratchpadAnswers pad = ::qtm614::testing::readScratchpad(h);
    EXPECT_EQ(pad.command, 0xBE);
    return pad.bytes();
  }

  static std::int16_t raw(const std::array<std::uint8_t, 9>& pad) {
    return static_cast<std::int16_t>((pad[1] << 8) | pad[0]);
  }

  static bool crcFits(const std::array<std::uint8_t, 9>& pad) {
    return crc8(std::span<const std::uint8_t>(pad.data(), 8)) == pad[8];
  }

  ScopedVirtualClock clock_;
  static inline ::qtm614::testing::StateBuffer state_{};
};

}  // namespace qtm614::tmex::testing
