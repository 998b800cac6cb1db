// The simulated chips at protocol level: ROM commands, search, conversion against the clock,
// scratchpad, EEPROM, power.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "platform/clock/virtual_clock.h"
#include "platform/tmex/adapters/simulated/simulated_bus_master.h"
#include "platform/tmex/adapters/simulated/simulated_networks.h"
#include "platform/tmex/devices/ds18b20.h"
#include "platform/tmex/devices/ds18s20.h"
#include "platform/tmex/rom_search.h"
#include "tests/platform/tmex/wire.h"

namespace qtm614::tmex {
namespace {

using devices::Ds18b20;
using devices::Ds18s20;
using devices::ThermometerSetup;
using testing::crcFits;
using testing::rawOf;
using testing::Wire;

// The lowest byte, 28h, is the family code and the highest is the CRC. Tests must address the chip
// by the rom of its setup, because that is the value with the CRC filled in.
constexpr RomId kRom = 0x3900000ABC123428ULL;  // its CRC byte is filled in by romWithCrc

// The temperature is given in sixteenths of a degree, so 400 is 25 degrees. The profile's swing of
// 0 keeps it constant, and a conversion gives the same value at whatever virtual time it starts.
ThermometerSetup fixedChip(std::int32_t sixteenths, bool parasite = false) {
  ThermometerSetup s;
  s.rom = romWithCrc(kRom);
  s.parasite = parasite;
  s.profile = {sixteenths, 0, 1, 0};
  return s;
}

class TmexChips : public ::testing::Test {
 protected:
  // Conversions and EEPROM copies are timed on this clock. The tests move it themselves, so 750 ms
  // of conversion costs no waiting.
  ScopedVirtualClock clock_;
};

TEST_F(TmexChips, PowerOnScratchpadOfBothFamilies) {
  struct Case {
    bool s20;
    std::array<std::uint8_t, 9> pad;
  };
  // Both pads hold 85 degrees, the power-on value: 0550h is 1360 sixteenths on the DS18B20, 00AAh
  // is 170 halves on the DS18S20. No conversion has run, so the chip's own 25 degrees must not
  // show yet.
  for (const Case& c : {Case{false, {0x50, 0x05, 0x4B, 0x46, 0x7F, 0xFF, 0x0C, 0x10, 0x1C}},
                        Case{true, {0xAA, 0x00, 0x4B, 0x46, 0xFF, 0xFF, 0x0C, 0x10, 0x87}}}) {
    devices::SimulatedBus bus;
    const ThermometerSetup s = fixedChip(400);
    if (c.s20) {
      bus.attach(std::make_unique<Ds18s20>(s));
    } else {
      bus.attach(std::make_unique<Ds18b20>(s));
    }
    const auto pad = Wire{bus}.scratchpad(s.rom);
    for (std::size_t k = 0; k < 9; ++k) EXPECT_EQ(pad[k], c.pad[k]) << "byte " << k;
  }
}

TEST_F(TmexChips, SearchFindsExactlyTheChipsOfNetwork2EachOnce) {
  auto net = simulated::buildNetwork(2);
  simulated::SimulatedBusMaster master(*net);
  const SearchRun run = searchAll(master, kSearchRom);
  EXPECT_EQ(run.status, 1);
  // A multiset keeps duplicates, so a chip reported twice fails the comparison. A set would hide
  // it.
  const std::multiset<RomId> found(run.roms.begin(), run.roms.end());
  const std::multiset<RomId> expected = {simulated::kNetwork2ChipA, simulated::kNetwork2ChipB,
                                         simulated::kNetwork2ChipC};
  EXPECT_EQ(found, expected);
}

TEST_F(TmexChips, SearchOfAnEmptyAndOfAShortedBus) {
  // Network 3 is empty and ends with status 0, network 9 is shorted and ends with 2. The list of
  // ROMs is empty both times, so the status is what tells them apart.
  for (const auto& [network, status] : {std::pair{3, 0}, std::pair{9, 2}}) {
    auto net = simulated::buildNetwork(static_cast<std::int16_t>(network));
    simulated::SimulatedBusMaster master(*net);
    const SearchRun run = searchAll(master, kSearchRom);
    EXPECT_EQ(run.status, status) << "network " << network;
    EXPECT_TRUE(run.roms.empty());
  }
}

TEST_F(TmexChips, ReadRomGivesTheRomOfALoneChipAndTheWiredAndOfSeveral) {
  // Chips on the bus answer Read ROM together, and a 0 from one pulls the line low whatever the
  // others send. With three chips the master therefore reads the AND of their ROMs, which need not
  // be the ROM of a chip that exists.
  for (const auto& [network, expected] :
       {std::pair{1, simulated::kPort1Chip},
        std::pair{2, simulated::kNetwork2ChipA & simulated::kNetwork2ChipB &
                         simulated::kNetwork2ChipC}}) {
    auto net = simulated::buildNetwork(static_cast<std::int16_t>(network));
    Wire w{net->bus};
    ASSERT_TRUE(w.reset());
    w.write({devices::kReadRom});
    std::array<std::uint8_t, 8> bytes{};
    for (auto& b : bytes) b = w.read();
    EXPECT_EQ(romFromBytes(bytes), expected) << "network " << network;
  }
}

TEST_F(TmexChips, MatchRomSelectsOneChipAmongThree) {
  const RomId chips[] = {simulated::kNetwork2ChipA, simulated::kNetwork2ChipB,
                         simulated::kNetwork2ChipC};
  for (const RomId target : chips) {
    // A fresh network for each target puts the three scratchpads back to 4Bh and 46h. Otherwise a
    // write from an earlier turn would look like a wrongly selected chip.
    auto net = simulated::buildNetwork(2);
    Wire w{net->bus};
    ASSERT_TRUE(w.select(target));
    w.write({devices::kWriteScratchpad, 0x21, 0x12, 0x7F});
    for (const RomId chip : chips) {
      const auto pad = w.scratchpad(chip);
      EXPECT_TRUE(crcFits(pad)) << romToHex(chip);
      const bool written = chip == target;
      EXPECT_EQ(pad[2], written ? 0x21 : 0x4B) << romToHex(chip) << " after " << romToHex(target);
      EXPECT_EQ(pad[3], written ? 0x12 : 0x46);
    }
  }
}

TEST_F(TmexChips, AlarmSearchFindsOnlyAlarmingChips) {
  auto net = simulated::buildNetwork(2);
  simulated::SimulatedBusMaster master(*net);
  Wire w{net->bus};
  // Before any conversion nobody alarms.
  EXPECT_TRUE(searchAll(master, kAlarmSearch).roms.empty());
  // Chip A gets limits it can never cross; the others keep 4Bh/46h, and about 20 degrees is at or
  // below TL = 70.
  w.select(simulated::kNetwork2ChipA);
  // As signed bytes 7Dh is TH = 125 and C9h is TL = -55, the ends of the chip's range.
  w.write({devices::kWriteScratchpad, 0x7D, 0xC9, 0x7F});
  w.reset();
  // Skip ROM addresses the three chips at once, so one wait of 750 ms serves them together. The
  // conversion has to follow the write, because the alarm state comes from comparing a new
  // temperature with the limits.
  w.write({devices::kSkipRom, devices::kConvertT});
  clock_->sleepMs(750);
  const SearchRun run = searchAll(master, kAlarmSearch);
  EXPECT_EQ(std::set<RomId>(run.roms.begin(), run.roms.end()),
            (std::set<RomId>{simulated::kNetwork2ChipB, simulated::kNetwork2ChipC}));
}

TEST_F(TmexChips, TemperatureCodingOfBothFamilies) {
  struct Case {
    std::int32_t sixteenths;
    bool s20;
    std::uint16_t raw;
  };
  // The DS18B20 holds sixteenths as they are, so -8 is FFF8h. The DS18S20 holds half degrees, so
  // its raw value is the sixteenths divided by 8: 400 gives 50 = 0032h, -8 gives -1 = FFFFh and
  // -880 gives -110 = FF92h.
  const Case cases[] = {
      {2000, false, 0x07D0}, {1360, false, 0x0550}, {401, false, 0x0191},  {8, false, 0x0008},
      {-8, false, 0xFFF8},   {-162, false, 0xFF5E}, {-880, false, 0xFC90}, {1360, true, 0x00AA},
      {400, true, 0x0032},   {-8, true, 0xFFFF},    {-880, true, 0xFF92},
  };
  for (const Case& c : cases) {
    devices::SimulatedBus bus;
    const ThermometerSetup s = fixedChip(c.sixteenths);
    if (c.s20) {
      bus.attach(std::make_unique<Ds18s20>(s));
    } else {
      bus.attach(std::make_unique<Ds18b20>(s));
    }
    Wire w{bus};
    w.select(s.rom);
    w.write({devices::kConvertT});
    clock_->sleepMs(750);
    const auto pad = w.scratchpad(s.rom);
    EXPECT_EQ(static_cast<std::uint16_t>(rawOf(pad)), c.raw)
        << c.sixteenths << "/16 degrees, " << (c.s20 ? "DS18S20" : "DS18B20");
    EXPECT_TRUE(crcFits(pad));
  }
}

TEST_F(TmexChips, Ds18s20CountRemainGivesBackSixteenths) {
  for (const std::int32_t t : {400, 401, 407, 411, 412, -8, -162, 1999}) {
    devices::SimulatedBus bus;
    const ThermometerSetup s = fixedChip(t);
    bus.attach(std::make_unique<Ds18s20>(s));
    Wire w{bus};
    w.select(s.rom);
    w.write({devices::kConvertT});
    clock_->sleepMs(750);
    const auto pad = w.scratchpad(s.rom);
    // The shift drops the half-degree bit and rounds down for negative values. With 407 sixteenths
    // and a whole part of 25, the count remain in byte 6 must be 5: 25 * 16 - 4 + (16 - 5) = 407.
    // With -8 the raw value -1 stays -1, and a remain of 4 gives -16 - 4 + 12 = -8.
    const std::int32_t whole = rawOf(pad) >> 1;
    EXPECT_EQ(pad[7], 0x10);
    EXPECT_EQ(whole * 16 - 4 + (16 - pad[6]), t) << t;
  }
}

// Each bit of resolution given up halves the conversion time and leaves one more low bit
// undefined, which the model sends as 0. From 0197h this gives 0196h at 11 bits, 0194h at 10 and
// 0190h at 9.
TEST_F(TmexChips, ConversionTimeAndUndefinedBitsFollowTheResolution) {
  struct Case {
    std::uint8_t config;
    std::int64_t micros;
    std::uint16_t raw;
  };
  // 25.4375 degrees = 0197h at 12 bits.
  for (const Case& c : {Case{0x1F, 93'750, 0x0190}, Case{0x3F, 187'500, 0x0194},
                        Case{0x5F, 375'000, 0x0196}, Case{0x7F, 750'000, 0x0197}}) {
    devices::SimulatedBus bus;
    const ThermometerSetup s = fixedChip(0x197);
    bus.attach(std::make_unique<Ds18b20>(s));
    Wire w{bus};
    w.select(s.rom);
    // The config is the third byte of the write, so the limits go first, here with their power-on
    // values.
    w.write({devices::kWriteScratchpad, 0x4B, 0x46, c.config});
    w.select(s.rom);
    w.write({devices::kConvertT});
    // Stopping one microsecond short and then adding it pins the end of the conversion exactly.
    // Read slots after Convert T give 0 while the chip is busy and 1 once it is done.
    clock_->advanceMicros(c.micros - 1);
    EXPECT_FALSE(w.readBit()) << "still converting, config " << int{c.config};
    clock_->advanceMicros(1);
    EXPECT_TRUE(w.readBit()) << "done, config " << int{c.config};
    const auto pad = w.scratchpad(s.rom);
    EXPECT_EQ(static_cast<std::uint16_t>(rawOf(pad)), c.raw);
    EXPECT_EQ(pad[4], c.config);
  }
}

TEST_F(TmexChips, AReadBeforeTheConversionEndsGivesTheOldValue) {
  auto net = simulated::buildNetwork(1);
  Wire w{net->bus};
  // Must equal the profile that buildNetwork gives the chip of network 1, because the expected
  // readings are computed from it: 21 degrees, 12 sixteenths either way, a period of 20 minutes.
  const devices::TemperatureProfile profile = {21 * 16, 12, 20 * 60'000'000LL, 0};
  w.select(simulated::kPort1Chip);
  w.write({devices::kConvertT});
  clock_->sleepMs(750);
  const std::int16_t first = rawOf(w.scratchpad(simulated::kPort1Chip));
  EXPECT_EQ(first, profile.sixteenthsAt(0));

  // Five minutes are a quarter of the period, which takes the temperature from 324 to about 336
  // sixteenths. The old and the new reading therefore differ clearly.
  clock_->sleepMs(5 * 60'000);
  const std::int64_t start = clock_->steadyMicros();
  w.select(simulated::kPort1Chip);
  w.write({devices::kConvertT});
  clock_->sleepMs(749);
  EXPECT_FALSE(w.readBit());
  // Reading the scratchpad resets the bus in mid-conversion. The conversion goes on regardless and
  // ends 1 ms later.
  EXPECT_EQ(rawOf(w.scratchpad(simulated::kPort1Chip)), first);
  clock_->sleepMs(1);
  const std::int16_t second = rawOf(w.scratchpad(simulated::kPort1Chip));
  EXPECT_EQ(second, profile.sixteenthsAt(start));
  EXPECT_NE(second, first);
}

TEST_F(TmexChips, ParasiteChipConvertsOnlyWithThePullUpArmedAndHeld) {
  struct Case {
    const char* what;
    bool armed;            // pull-up armed to follow the Convert T byte
    bool lateNow;          // pull-up switched on after the byte instead
    std::uint32_t holdMs;  // how long the pull-up stays on
    bool converts;
  };
  // The late pull-up is held for 1000 ms, longer than a conversion takes, so it fails because of
  // its start and not its length. The value 0160h is 22 degrees; 0550h is the power-on value of a
  // chip that has not finished a conversion.
  const Case cases[] = {
      {"no pull-up", false, false, 0, false},
      {"pull-up set after the byte", false, true, 1000, false},
      {"armed, ended too early", true, false, 400, false},
      {"armed and held", true, false, 750, true},
  };
  for (const Case& c : cases) {
    devices::SimulatedBus bus;
    const ThermometerSetup s = fixedChip(0x160, true);
    bus.attach(std::make_unique<Ds18b20>(s));
    Wire w{bus};
    w.select(s.rom);
    w.write({devices::kConvertT}, c.armed);
    if (c.lateNow) bus.strongPullUpNow();
    EXPECT_EQ(bus.strongPullUpOn(), c.armed || c.lateNow) << c.what;
    clock_->sleepMs(c.holdMs);
    bus.normalLevel();
    // More than a full conversion time at the normal level shows that a conversion cut short does
    // not finish later.
    clock_->sleepMs(1000);
    const auto pad = w.scratchpad(s.rom);
    EXPECT_EQ(rawOf(pad), c.converts ? 0x160 : 0x0550) << c.what;
    EXPECT_TRUE(crcFits(pad));
  }
}

TEST_F(TmexChips, ParasiteChipKeepsItsOldValueWhenItBrownsOut) {
  auto net = simulated::buildNetwork(6);
  Wire w{net->bus};
  w.select(simulated::kParasiteChip);
  w.write({devices::kConvertT}, true);
  clock_->sleepMs(750);
  const std::int16_t first = rawOf(w.scratchpad(simulated::kParasiteChip));
  // Makes sure the first conversion worked. Otherwise the last check could pass with the power-on
  // value on both sides.
  EXPECT_NE(first, 0x0550);
  clock_->sleepMs(7 * 60'000);  // the temperature has moved on
  w.select(simulated::kParasiteChip);
  w.write({devices::kConvertT});
  // The pull-up starts after the Convert T byte instead of being armed with it, which is too late
  // for a parasite chip, so holding it for 900 ms does not help. The chip must keep its last good
  // value and not fall back to 0550h.
  net->bus.strongPullUpNow();
  clock_->sleepMs(900);
  net->bus.normalLevel();
  EXPECT_EQ(rawOf(w.scratchpad(simulated::kParasiteChip)), first);
}

TEST_F(TmexChips, ReadPowerSupplyTellsParasiteFromExternal) {
  for (const bool parasite : {false, true}) {
    devices::SimulatedBus bus;
    const ThermometerSetup s = fixedChip(400, parasite);
    bus.attach(std::make_unique<Ds18b20>(s));
    Wire w{bus};
    w.select(s.rom);
    w.write({devices::kReadPowerSupply});
    // A parasite chip pulls the read slot low, and an externally powered one leaves it high.
    EXPECT_EQ(w.readBit(), !parasite);
  }
}

TEST_F(TmexChips, WriteCopyRecall) {
  devices::SimulatedBus bus;
  const ThermometerSetup s = fixedChip(400);
  bus.attach(std::make_unique<Ds18b20>(s));
  Wire w{bus};
  const RomId rom = s.rom;
  // Write: the config keeps only its resolution bits.
  w.select(rom);
  // Only bits 5 and 6 of the config can be written; bit 7 reads 0 and the low five read 1. So FFh
  // comes back as 7Fh here, and the 00h written further down as 1Fh.
  w.write({devices::kWriteScratchpad, 0x19, 0x0A, 0xFF});
  auto pad = w.scratchpad(rom);
  EXPECT_EQ((std::array<std::uint8_t, 3>{pad[2], pad[3], pad[4]}),
            (std::array<std::uint8_t, 3>{0x19, 0x0A, 0x7F}));
  EXPECT_TRUE(crcFits(pad));
  // Recall without a copy brings the EEPROM values back.
  w.select(rom);
  w.write({devices::kRecallE2});
  // The recall is already finished at the first read slot, so no clock step is needed, unlike the
  // copy below.
  EXPECT_TRUE(w.readBit());
  pad = w.scratchpad(rom);
  EXPECT_EQ((std::array<std::uint8_t, 3>{pad[2], pad[3], pad[4]}),
            (std::array<std::uint8_t, 3>{0x4B, 0x46, 0x7F}));
  // Copy takes 10 ms, busy meanwhile.
  w.select(rom);
  w.write({devices::kWriteScratchpad, 0x19, 0x0A, 0x00});
  w.select(rom);
  w.write({devices::kCopyScratchpad});
  clock_->sleepMs(9);
  EXPECT_FALSE(w.readBit());
  clock_->sleepMs(1);
  EXPECT_TRUE(w.readBit());
  w.select(rom);
  // Fills the scratchpad with values unlike those just copied. Only a recall from EEPROM can then
  // bring back 19h, 0Ah and 1Fh.
  w.write({devices::kWriteScratchpad, 0x55, 0x44, 0x7F});
  w.select(rom);
  w.write({devices::kRecallE2});
  pad = w.scratchpad(rom);
  EXPECT_EQ((std::array<std::uint8_t, 3>{pad[2], pad[3], pad[4]}),
            (std::array<std::uint8_t, 3>{0x19, 0x0A, 0x1F}));
  EXPECT_TRUE(crcFits(pad));
}

TEST_F(TmexChips, Ds18s20WritesTwoBytesAndHasNoConfig) {
  devices::SimulatedBus bus;
  const ThermometerSetup s = fixedChip(400);
  bus.attach(std::make_unique<Ds18s20>(s));
  Wire w{bus};
  w.select(s.rom);
  // The third byte has no place on this chip: bytes 4 and 5 must still read FFh, not the 00h sent.
  w.write({devices::kWriteScratchpad, 0x20, 0x10, 0x00});
  const auto pad = w.scratchpad(s.rom);
  EXPECT_EQ(pad[2], 0x20);
  EXPECT_EQ(pad[3], 0x10);
  EXPECT_EQ(pad[4], 0xFF);
  EXPECT_EQ(pad[5], 0xFF);
  EXPECT_TRUE(crcFits(pad));
}

TEST_F(TmexChips, ParasiteCopyNeedsThePullUp) {
  for (const bool armed : {false, true}) {
    devices::SimulatedBus bus;
    const ThermometerSetup s = fixedChip(400, true);
    auto chip = std::make_unique<Ds18b20>(s);
    // The bus takes over the chip, so this pointer is good only while bus lives. It looks at the
    // EEPROM directly, without a recall that would put more traffic on the line.
    Ds18b20* seen = chip.get();
    bus.attach(std::move(chip));
    Wire w{bus};
    w.select(s.rom);
    w.write({devices::kWriteScratchpad, 0x30, 0x05, 0x3F});
    w.select(s.rom);
    w.write({devices::kCopyScratchpad}, armed);
    clock_->sleepMs(10);
    bus.normalLevel();
    EXPECT_EQ(seen->eepromTh(), armed ? 0x30 : 0x4B);
    EXPECT_EQ(seen->eepromConfig(), armed ? 0x3F : 0x7F);
  }
}

TEST_F(TmexChips, AReadStoppedByAResetStartsAgainFromByteZero) {
  devices::SimulatedBus bus;
  const ThermometerSetup s = fixedChip(400);
  bus.attach(std::make_unique<Ds18b20>(s));
  Wire w{bus};
  w.select(s.rom);
  w.write({devices::kReadScratchpad});
  // The temperature goes out low byte first, so 0550h starts with 50h and then 05h. The reset made
  // by the next scratchpad call abandons the other seven bytes.
  EXPECT_EQ(w.read(), 0x50);
  EXPECT_EQ(w.read(), 0x05);
  EXPECT_EQ(w.scratchpad(s.rom)[0], 0x50);
  // Past the ninth byte the chip sends ones.
  w.select(s.rom);
  w.write({devices::kReadScratchpad});
  for (int i = 0; i < 9; ++i) w.read();
  EXPECT_EQ(w.read(), 0xFF);
}

TEST_F(TmexChips, ABreakRestartsAParasiteChip) {
  devices::SimulatedBus bus;
  const ThermometerSetup s = fixedChip(0x160, true);
  bus.attach(std::make_unique<Ds18b20>(s));
  Wire w{bus};
  w.select(s.rom);
  w.write({devices::kConvertT}, true);
  clock_->sleepMs(750);
  bus.normalLevel();
  w.select(s.rom);
  w.write({devices::kWriteScratchpad, 0x11, 0x22, 0x7F});
  // Shows that the chip holds a converted value before the break. Without this check the power-on
  // value found afterwards would prove nothing.
  EXPECT_EQ(rawOf(w.scratchpad(s.rom)), 0x160);
  // A parasite chip lives on the data line, so holding the line low takes its power away. The
  // temperature goes back to 0550h and TH to the EEPROM's 4Bh, because the 11h was written but not
  // copied.
  bus.holdLow();
  bus.normalLevel();
  const auto pad = w.scratchpad(s.rom);
  EXPECT_EQ(rawOf(pad), 0x0550);
  EXPECT_EQ(pad[2], 0x4B);
}

TEST(TmexTemperatureProfile, TriangleAroundItsBase) {
  const devices::TemperatureProfile p = {336, 12, 1'000'000, 0};
  struct Case {
    std::int64_t at;
    std::int32_t sixteenths;
  };
  // The profile starts at base minus swing, 336 - 12 = 324, peaks at 348 after half a period and
  // comes down again. Times before zero continue the same wave: -250000 falls where 750000 does.
  for (const Case& c : {Case{0, 324}, Case{250'000, 336}, Case{500'000, 348}, Case{750'000, 336},
                        Case{1'000'000, 324}, Case{-250'000, 336}}) {
    EXPECT_EQ(p.sixteenthsAt(c.at), c.sixteenths) << c.at;
  }
  const devices::TemperatureProfile hot = {125 * 16, 100, 1'000'000, 0};
  // Unlimited, the peak would be 2000 + 100 = 2100 sixteenths.
  EXPECT_EQ(hot.sixteenthsAt(500'000), 125 * 16);  // held at the chip's range
}

}  // namespace
}  // namespace qtm614::tmex
