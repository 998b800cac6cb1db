/*
 * Drives the chip layer against simulated networks picked by port number, from opening a session
 * to a validated scratchpad. A test first calls startOn, which puts the session handle and the
 * chip ID into the shared window fields that the later calls work from. addressAndRead then
 * selects the chip and reads it, and convert goes between two reads when a measured temperature is
 * wanted in place of the power-on value.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "onewire/tmex_support.h"
#include "platform/clock/clock.h"
#include "tests/onewire/scripted_session.h"

namespace qtm614::onewire_test {
namespace {

constexpr char kNetworkChip[] = "B1017A3C12646128";

class SimulatedScratchpadRead : public DriverLibraryTest {
 protected:
  void startOn(std::int16_t port) {
    const TudrTMExtenStrtSessPlusTMSetup start = udrTryTMExendedStartSessionPlusTMSetup(port, 0);
    ASSERT_TRUE(start.boSessionValid);
    state_.liSessHdl = start.liSessHdl;
    state_.sChipID[0] = kNetworkChip;
  }

  // Addresses the chip and reads its scratchpad, as the second half of a reading does.
  TudrReadScratchpad addressAndRead() {
    // These are EXPECT checks because the fatal ASSERT forms can only be used in functions that
    // return void.
    EXPECT_TRUE(FillSIAROM(0));
    EXPECT_EQ(siInTmexSupp_TMRom(state_.liSessHdl), 1);
    EXPECT_GT(siInTmexSupp_TMAccess(state_.liSessHdl), 0);
    return udrTryTMReadScratchpadAndValidate(state_.liSessHdl);
  }

  void convert() {
    ASSERT_TRUE(FillSIAROM(0));
    ASSERT_EQ(siInTmexSupp_TMRom(state_.liSessHdl), 1);
    ASSERT_GT(siInTmexSupp_TMStrongAccess(state_.liSessHdl), 0);
    const std::int16_t echo = TMTouchByte(state_.liSessHdl, 0x44);
    ASSERT_GE(echo, 0);
    // The byte sent was 0x44, so an answer of 255 means it was not echoed, even though the call
    // gave no negative error.
    ASSERT_NE(echo, 255);
    ASSERT_GE(TMOneWireLevel(state_.liSessHdl, 0, 1, 0), 0);
    // The fixture's virtual clock serves this wait, so it costs no real time. The level is changed
    // before it and set back to 0 after it.
    sleepMs(1000);
    ASSERT_GE(TMOneWireLevel(state_.liSessHdl, 0, 0, 0), 0);
  }
};

double celsius(const TudrReadScratchpad& r) {
  // The cast to a signed 16-bit value keeps temperatures below zero negative. Bytes 0x05 and 0x50
  // give 0x0550 = 1360, and 1360 / 16 = 85.0; 0xFFF8 gives -8 / 16 = -0.5.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(r.b1 << 8 | r.b0)) / 16.0;
}

TEST_F(SimulatedScratchpadRead, NetworkOneGivesThePowerOnScratchpadThenATemperature) {
  // An ASSERT inside startOn leaves only startOn, so this wrapper is needed to stop the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(startOn(1));

  const TudrReadScratchpad powerOn = addressAndRead();
  EXPECT_FALSE(powerOn.boErrSeenL) << powerOn.sErrMsgV;
  EXPECT_EQ(powerOn.siErrSeen, 999);
  EXPECT_EQ(powerOn.sErrMsgC, "udrTryTMReadScratchPadAndValidate went okay");
  EXPECT_EQ(powerOn.b0, 0x50);
  EXPECT_EQ(powerOn.b1, 0x05);
  EXPECT_EQ(powerOn.b4, 0x7F);
  EXPECT_EQ(powerOn.b5, 0xFF);
  EXPECT_EQ(powerOn.b6, 0x0C);
  EXPECT_EQ(powerOn.b7, 0x10);

  ASSERT_NO_FATAL_FAILURE(convert());
  const TudrReadScratchpad converted = addressAndRead();
  EXPECT_FALSE(converted.boErrSeenL) << converted.sErrMsgV;
  EXPECT_NEAR(celsius(converted), 21.0, 1.0);

  // The command went to the chip with the session handle, then nine reads.
  const auto bytes = touchByteCalls();
  // Without ten entries the unsigned subtractions below would wrap round.
  ASSERT_GE(bytes.size(), 10u);
  EXPECT_EQ(bytes[bytes.size() - 10], SessionAndByte(state_.liSessHdl, 0xBE));
  for (std::size_t i = bytes.size() - 9; i < bytes.size(); ++i) {
    EXPECT_EQ(bytes[i], SessionAndByte(state_.liSessHdl, 0xFF));
  }
}

TEST_F(SimulatedScratchpadRead, AChipNotOnTheNetworkIsNotSelected) {
  ASSERT_NO_FATAL_FAILURE(startOn(1));
  state_.sChipID[0] = "3900000ABC123428";
  ASSERT_TRUE(FillSIAROM(0));
  ASSERT_EQ(siInTmexSupp_TMRom(state_.liSessHdl), 1);
  EXPECT_EQ(siInTmexSupp_TMStrongAccess(state_.liSessHdl), 0);
}

TEST_F(SimulatedScratchpadRead, NetworkFiveFailsTheChecksumOnEveryThirdRead) {
  ASSERT_NO_FATAL_FAILURE(startOn(5));
  for (int read = 1; read <= 6; ++read) {
    const TudrReadScratchpad r = addressAndRead();
    const bool corrupted = read % 3 == 0;
    EXPECT_EQ(r.boErrSeenL, corrupted) << "read " << read;
    // The code stays 999 on a corrupted read too, so only the flag and the text tell reads 3 and 6
    // from the others.
    EXPECT_EQ(r.siErrSeen, 999) << "read " << read;
    EXPECT_EQ(r.sErrMsgC, corrupted ? " Code loc16825a: ReadScratchpad checksum failed."
                                    : "udrTryTMReadScratchPadAndValidate went okay")
        << "read " << read;
  }
}

}  // namespace
}  // namespace qtm614::onewire_test
