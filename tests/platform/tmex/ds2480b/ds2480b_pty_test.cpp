// The DS2480B driver through the eight entry points, against the emulator on a pseudo-terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/tmex/crc8.h"
#include "platform/tmex/devices/thermometer_chip.h"
#include "platform/tmex/network_search.h"
#include "platform/tmex/rom_id.h"
#include "tests/platform/tmex/ds2480b/pty_rig.h"
#include "tests/support/reading_sequence.h"
#include "tests/support/rom_loading.h"
#include "tests/support/scratchpad_reading.h"

namespace qtm614::ds2480b {
namespace {

using tmex::RomId;
namespace simulated = tmex::simulated;

// Shared by the tests below: loadRom passes this same buffer, so a ROM load and the access calls
// after it work on the same memory.
testing::StateBuffer stateBuffer{};

std::int16_t loadRom(std::int32_t session, RomId rom) {
  return testing::loadRom(session, rom, stateBuffer.data());
}

// The ROM must belong to a thermometer chip on the rig's own network, because the reference is
// taken from the cast's result. It is good only while the rig lives. Tests that read the chip's
// state through it do so inside the emulator's inspect().
tmex::devices::ThermometerChip& chipOf(PtyRig& rig, RomId rom) {
  auto* chip = dynamic_cast<tmex::devices::ThermometerChip*>(rig.network().bus.find(rom));
  EXPECT_NE(chip, nullptr);
  return *chip;
}

// The reading sequence the program runs, every call made even after one failed; the conversion
// wait passes on the rig's clock.
testing::ReadingAnswers readingSequence(PtyRig& rig, std::int32_t session, RomId rom,
                                        testing::PullUp pullUp) {
  testing::ReadingOptions options;
  options.pullUp = pullUp;
  // 900 ms is more than the 750 ms a DS18B20 may take for a 12-bit conversion, so the scratchpad
  // is read after the conversion is over.
  options.conversionWait = [&rig] { rig.clock().sleepMs(900); };
  options.afterFailure = testing::AfterFailure::GoOn;
  return testing::readChip(session, rom, options).answers;
}

TEST(Ds2480bOverPty, DetectionAndSetup) {
  PtyRig rig(1);
  // Started by hand instead of through rig.openSession(), so the handle and the set-up's answer
  // are checked separately.
  const std::int32_t session = TMExtendedStartSession(kPort, tmex::kDs2480bPortType, nullptr);
  ASSERT_GT(session, 0);
  EXPECT_EQ(TMSetup(session), tmex::kSetupReady);
  const auto chip = rig.emulator().chipCounters();
  // Exactly one timing reset is expected, however many tries the configuration below takes.
  EXPECT_EQ(chip.timingResets, 1u);
  // Five writes and the baud read per try (a slow machine may need a second try).
  EXPECT_GE(chip.configWrites, 5u);
  // The ratio holds for any number of tries: one gives 5 writes and 1 read, two give 10 and 2.
  EXPECT_EQ(chip.configWrites, 5 * chip.configReads);
  EXPECT_GE(chip.busResets, 1u) << "set-up resets the bus";
  EXPECT_EQ(TMEndSession(session), 1);
}

TEST(Ds2480bOverPty, WholeReadingSequenceAtBothSpeeds) {
  for (const Speed speed : {Speed::Standard, Speed::Flexible}) {
    SCOPED_TRACE(speed == Speed::Standard ? "standard" : "flexible");
    // The speed is fixed in the settings that the rig's constructor registers, so each speed needs
    // a rig of its own.
    PtyRig rig(1, speed);
    const std::int32_t session = rig.openSession();
    ASSERT_GT(session, 0);
    const testing::ReadingAnswers r =
        readingSequence(rig, session, simulated::kPort1Chip, testing::PullUp::SetAfterConvert);
    EXPECT_EQ(r.firstRom, 1);
    EXPECT_EQ(r.strongAccess, 1);
    EXPECT_EQ(r.convert, 0x44);
    EXPECT_GE(r.pullUp, 0);
    EXPECT_GE(r.release, 0);
    EXPECT_EQ(r.access, 1);
    EXPECT_EQ(r.readCommand, 0xBE);

    std::array<std::uint8_t, 9> got{};
    for (std::size_t i = 0; i < 9; ++i) {
      // A failed touch comes back as a negative code. It must be ruled out before the cast, which
      // would turn -12 into the plausible byte F4h.
      ASSERT_GE(r.scratchpad[i], 0);
      ASSERT_LE(r.scratchpad[i], 255);
      got[i] = static_cast<std::uint8_t>(*r.scratchpad[i]);
    }
    // The CRC runs over all nine bytes: taken over data followed by its own CRC, the result is 0.
    EXPECT_EQ(tmex::crc8(got), 0) << "the CRC byte matches the eight before it";
    std::array<std::uint8_t, 8> expected{};
    tmex::devices::ThermometerChip& chip = chipOf(rig, simulated::kPort1Chip);
    std::uint64_t conversions = 0;
    // The emulator works on its own thread. The chip's values are therefore copied out inside
    // inspect() and compared afterwards.
    rig.emulator().inspect([&] {
      expected = chip.scratchpad();
      conversions = chip.conversionsDone();
    });
    // Compares the eight bytes of expected; the ninth byte read, the CRC, was checked above.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got.begin()))
        << "the chip's own scratchpad, byte for byte";
    EXPECT_EQ(conversions, 1u);
    // The temperature is little-endian in sixteenths of a degree: bytes 50h 05h make 0550h = 1360,
    // and 1360 / 16 = 85.
    EXPECT_FALSE(got[0] == 0x50 && got[1] == 0x05) << "a converted value, not the power-on 85 C";

    const auto counters = rig.emulator().chipCounters();
    EXPECT_EQ(counters.pulsesTerminated, 1u) << "the pull-up ended by F1h";
    EXPECT_EQ(counters.pulsesCutShort, 0u);
    EXPECT_EQ(counters.programPulses, 0u);
    EXPECT_GT(counters.searchBytes, 0u) << "TMStrongAccess used the search accelerator";
    // Shows that the speed setting reached the wire: flexible speed must produce flexible
    // commands, and standard speed none.
    if (speed == Speed::Flexible) {
      EXPECT_GT(counters.flexibleCommands, 0u);
    } else {
      EXPECT_EQ(counters.flexibleCommands, 0u);
    }
    EXPECT_EQ(TMEndSession(session), 1);
  }
}

TEST(Ds2480bOverPty, AccessIsOneWriteAndLevelChangesWaitForNothing) {
  PtyRig rig(1);
  const std::int32_t session = rig.openSession();
  ASSERT_GT(session, 0);
  ASSERT_EQ(loadRom(session, simulated::kPort1Chip), 1);
  ASSERT_EQ(TMStrongAccess(session, stateBuffer.data()), 1);
  ASSERT_EQ(TMTouchByte(session, 0x44), 0x44);

  // The line counters have been running since the rig was built and already hold the set-up and
  // the strong access. Only differences between snapshots mean anything here.
  const LineStatistics before = lineStatistics();
  ASSERT_GE(TMOneWireLevel(session, 0, 1, 0), 0);
  ASSERT_GE(TMOneWireLevel(session, 0, 0, 0), 0);
  ASSERT_EQ(loadRom(session, simulated::kPort1Chip), 1);
  const LineStatistics levels = lineStatistics();
  EXPECT_EQ(levels.waits, before.waits) << "setting levels and loading a ROM wait for nothing";
  // One write for each of the two level calls; loading the ROM sends nothing, it only stores the
  // bytes for a later access.
  EXPECT_EQ(levels.writes, before.writes + 2);

  ASSERT_EQ(TMAccess(session, stateBuffer.data()), 1);
  const LineStatistics access = lineStatistics();
  EXPECT_EQ(access.writes, levels.writes + 1) << "reset, Match ROM and the ROM in one write";
  EXPECT_EQ(access.waits, levels.waits + 1) << "and one read of all answers";
  // The level calls left the answer to the ended pulse unread, and the access collects it with its
  // own: 1 for the pulse, 1 for the reset, 9 for Match ROM and the eight ROM bytes.
  EXPECT_EQ(access.bytesRead - levels.bytesRead, 11u) << "pulse end, reset, 9 bytes";
}

TEST(Ds2480bOverPty, StrongPullUpArmedBeforeTheConvertByteFeedsAParasiteChip) {
  struct Case {
    const char* name;
    testing::PullUp pullUp;
    std::uint64_t brownOuts;
  };
  // A parasite-powered chip draws its conversion current from the data line, so the pull-up must
  // be on as soon as the convert byte ends. A separate call after the byte comes too late and the
  // chip browns out.
  for (const Case& c : {Case{"set after the byte: too late", testing::PullUp::SetAfterConvert, 1},
                        Case{"armed before the byte", testing::PullUp::ArmedBeforeConvert, 0}}) {
    SCOPED_TRACE(c.name);
    PtyRig rig(6);
    const std::int32_t session = rig.openSession();
    ASSERT_GT(session, 0);
    const testing::ReadingAnswers r =
        readingSequence(rig, session, simulated::kParasiteChip, c.pullUp);
    // These answers are the same in both cases: no call reports the brown-out. Only the chip's
    // counters and the scratchpad show it.
    EXPECT_EQ(r.strongAccess, 1);
    EXPECT_EQ(r.convert, 0x44);
    EXPECT_GE(r.pullUp, 0);
    EXPECT_EQ(r.access, 1);
    tmex::devices::ThermometerChip& chip = chipOf(rig, simulated::kParasiteChip);
    std::uint64_t brownOuts = 0;
    std::uint64_t conversions = 0;
    rig.emulator().inspect([&] {
      brownOuts = chip.brownOuts();
      conversions = chip.conversionsDone();
    });
    EXPECT_EQ(brownOuts, c.brownOuts);
    // The one conversion either completes or is lost: 0 brown-outs leave 1 conversion, 1 brown-out
    // leaves 0.
    EXPECT_EQ(conversions, 1 - c.brownOuts);
    const bool powerOnValue = r.scratchpad[0] == 0x50 && r.scratchpad[1] == 0x05;
    // A chip that browned out holds its power-on value again, 0550h or 85 C, which looks like a
    // real reading.
    EXPECT_EQ(powerOnValue, c.brownOuts == 1);
  }
}

TEST(Ds2480bOverPty, StrongAccessOnThreeChips) {
  PtyRig rig(2);
  const std::int32_t session = rig.openSession();
  ASSERT_GT(session, 0);
  struct Case {
    RomId rom;
    std::int16_t expected;
  };
  // Three chips that are on network 2, then two ROMs that are not. romWithCrc completes the
  // invented one with a matching CRC, so its 0 means that no such chip answered.
  const Case cases[] = {{simulated::kNetwork2ChipA, 1},
                        {simulated::kNetwork2ChipB, 1},
                        {simulated::kNetwork2ChipC, 1},
                        {tmex::romWithCrc(0x0000000000ABCD28ULL), 0},
                        {simulated::kPort1Chip, 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(loadRom(session, c.rom), 1);
    EXPECT_EQ(TMStrongAccess(session, stateBuffer.data()), c.expected) << tmex::romToHex(c.rom);
  }
  // The chip found is selected: its scratchpad comes back with a good CRC.
  ASSERT_EQ(loadRom(session, simulated::kNetwork2ChipB), 1);
  ASSERT_EQ(TMStrongAccess(session, stateBuffer.data()), 1);
  // Must follow the strong access directly: the chip stays selected only until the next bus reset.
  const testing::ScratchpadAnswers pad = testing::readScratchpad(session);
  EXPECT_EQ(pad.command, 0xBE);
  const std::array<std::uint8_t, 9> bytes = pad.bytes();
  EXPECT_EQ(tmex::crc8(bytes), 0);
  EXPECT_NE(bytes[4], 0xFF) << "a DS18B20's configuration byte, not an empty bus";
}

// A stray 00h before the accelerator's answers shifts them: the pass's ROM fails its CRC although
// the reset saw a presence pulse. The pass is run again; when every pass is spoiled, the search
// fails.
TEST(Ds2480bOverPty, ASpoiledSearchAnswerIsRetriedOnceThenAFailure) {
  struct Case {
    unsigned spoiledPasses;
    std::int16_t status;
    std::size_t chips;
  };
  // With no pass spoiled the chip is found at once, with one spoiled the repeat finds it, and 1000
  // is more than the search will ever repeat.
  for (const Case c : {Case{0, 1, 1}, Case{1, 1, 1}, Case{1000, tmex::kAdapterFailure, 0}}) {
    PtyRig rig(1);
    const std::int32_t session = rig.openSession();
    ASSERT_GT(session, 0);
    rig.emulator().spoilSearchAnswers(0x00, c.spoiledPasses);
    const tmex::SearchOutcome found = tmex::searchNetwork(session);
    EXPECT_EQ(found.status, c.status) << c.spoiledPasses << " spoiled";
    // The exact count shows that a spoiled pass leaves neither a false ROM nor a second copy of
    // the real one.
    EXPECT_EQ(found.roms.size(), c.chips) << c.spoiledPasses << " spoiled";
    for (const RomId rom : found.roms) EXPECT_TRUE(tmex::romCrcValid(rom)) << tmex::romToHex(rom);
  }
}

TEST(Ds2480bOverPty, ShortedBusAndEmptyBus) {
  struct Case {
    std::int16_t network;
    std::int16_t setup;
  };
  for (const Case c : {Case{9, tmex::kSetupShorted}, Case{3, tmex::kSetupReady}}) {
    PtyRig rig(c.network);
    // openSession leaves this untouched when the session does not start, so -1 keeps such a
    // failure from passing for a set-up answer.
    std::int16_t setup = -1;
    // The handle is ignored because openSession returns 0 for any set-up answer other than ready,
    // as on the shorted network 9.
    rig.openSession(&setup);
    EXPECT_EQ(setup, c.setup) << "network " << c.network;
  }
  // Built after the loop's rigs are gone, because a rig resets the whole library both when it is
  // built and when it is destroyed.
  PtyRig empty(3);
  const std::int32_t session = empty.openSession();
  ASSERT_GT(session, 0);
  ASSERT_EQ(loadRom(session, simulated::kPort1Chip), 1);
  EXPECT_EQ(TMAccess(session, stateBuffer.data()), 0);
  EXPECT_EQ(TMStrongAccess(session, stateBuffer.data()), 0);
}

TEST(Ds2480bOverPty, AdapterLeftInDataModeIsRecovered) {
  PtyRig rig(1);
  {
    // Another program left the adapter calibrated and in data mode.
    const int fd = ::open(rig.linkPath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    // On a DS2480B, C1h is a bus reset command, which also serves as the timing byte after
    // power-up; E1h switches to data mode.
    const std::uint8_t bytes[] = {0xC1, 0xE1};
    ASSERT_EQ(::write(fd, bytes, sizeof bytes), 2);
    // write() returns before the emulator's thread has handled the bytes. Without this wait the
    // driver could open the device while it is still in command mode.
    ASSERT_TRUE(rig.waitFor([&] { return rig.emulator().inDataMode(); }));
    ::close(fd);
  }
  const std::int32_t session = rig.openSession();
  ASSERT_GT(session, 0);
  ASSERT_EQ(loadRom(session, simulated::kPort1Chip), 1);
  EXPECT_EQ(TMAccess(session, stateBuffer.data()), 1);
}

TEST(Ds2480bOverPty, AdapterLeftInDataModeWithTheAcceleratorOnIsRecovered) {
  PtyRig rig(2);
  // The rig's constructor has already started an emulator in the default state. It is replaced by
  // one in the wanted start state, at the same link path.
  rig.stopEmulator();
  emulator::PtyEmulatorOptions options;
  options.start = emulator::StartState::DataModeWithAccelerator;
  rig.startEmulator(options);
  const std::int32_t session = rig.openSession();
  ASSERT_GT(session, 0);
  // Strong access is a search pass: with the accelerator left on, its Search ROM byte would be
  // taken for search data and no chip would ever be found.
  for (const RomId rom :
       {simulated::kNetwork2ChipA, simulated::kNetwork2ChipB, simulated::kNetwork2ChipC}) {
    ASSERT_EQ(loadRom(session, rom), 1);
    EXPECT_EQ(TMStrongAccess(session, stateBuffer.data()), 1) << tmex::romToHex(rom);
    EXPECT_EQ(TMAccess(session, stateBuffer.data()), 1) << tmex::romToHex(rom);
  }
  EXPECT_EQ(TMEndSession(session), 1);
}

TEST(Ds2480bOverPty, SilentAdapterGivesMinus12WithinTheDeadline) {
  PtyRig rig(1);
  const std::int32_t session = rig.openSession();
  ASSERT_GT(session, 0);
  ASSERT_EQ(loadRom(session, simulated::kPort1Chip), 1);
  ASSERT_EQ(TMStrongAccess(session, stateBuffer.data()), 1);
  rig.emulator().setSilent(true);
  const LineStatistics before = lineStatistics();
  // This call really waits: the emulator stays quiet until the rig's answer timeout of 1000 ms has
  // run out.
  EXPECT_EQ(TMTouchByte(session, 0x44), tmex::kAdapterFailure);
  const LineStatistics after = lineStatistics();
  EXPECT_EQ(after.waits, before.waits + 1) << "one wait for the answer";
  EXPECT_EQ(after.timeouts, before.timeouts + 1) << "which ended at its deadline";
  // Once it answers again, the same session goes on.
  rig.emulator().setSilent(false);
  EXPECT_EQ(TMAccess(session, stateBuffer.data()), 1);
}

TEST(Ds2480bOverPty, NetworkWhoseAdapterDiesFailsAsTheSimulatedOneDoes) {
  // The same calls on network 8 straight (port type 0) and through the emulated adapter.
  auto answers = [](std::int16_t portType, std::int16_t portNum) {
    // Holds seven answers in call order: set-up, ROM load and five accesses. Comparing two such
    // lists also compares the call at which the network fails.
    std::vector<std::int16_t> seen;
    // The port number comes before the port type here, the reverse of the lambda's own parameters.
    const std::int32_t session = TMExtendedStartSession(portNum, portType, nullptr);
    seen.push_back(TMSetup(session));
    seen.push_back(loadRom(session, simulated::kPort1Chip));
    for (int i = 0; i < 5; ++i) seen.push_back(TMAccess(session, stateBuffer.data()));
    TMEndSession(session);
    return seen;
  };
  PtyRig rig(8);
  const std::vector<std::int16_t> viaAdapter = answers(tmex::kDs2480bPortType, kPort);
  const std::vector<std::int16_t> direct = answers(tmex::kSimulatedPortType, 8);
  EXPECT_EQ(viaAdapter, direct);
  // Without this check, two runs in which the adapter never died would also compare equal.
  EXPECT_EQ(viaAdapter.back(), tmex::kAdapterFailure);
}

TEST(Ds2480bOverPty, EmulatorClosingAndComingBack) {
  PtyRig rig(1);
  const std::int32_t session = rig.openSession();
  ASSERT_GT(session, 0);
  ASSERT_EQ(loadRom(session, simulated::kPort1Chip), 1);
  ASSERT_EQ(TMAccess(session, stateBuffer.data()), 1);
  rig.stopEmulator();
  const LineStatistics before = lineStatistics();
  EXPECT_EQ(TMAccess(session, stateBuffer.data()), tmex::kAdapterFailure);
  // Taken after the first failed call, so the comparisons below cover the touch alone: it must add
  // neither a write nor a wait.
  const LineStatistics gone = lineStatistics();
  EXPECT_EQ(TMTouchByte(session, 0xFF), tmex::kAdapterFailure);
  EXPECT_EQ(gone.timeouts, before.timeouts)
      << "a vanished device fails at once, no deadline run out";
  EXPECT_EQ(lineStatistics().writes, gone.writes) << "and is not tried again";
  EXPECT_EQ(lineStatistics().waits, gone.waits);
  TMEndSession(session);

  rig.startEmulator();
  // The port is still bound to the same link path, so a new session is enough once the emulator is
  // back.
  const std::int32_t again = rig.openSession();
  ASSERT_GT(again, 0);
  ASSERT_EQ(loadRom(again, simulated::kPort1Chip), 1);
  EXPECT_EQ(TMAccess(again, stateBuffer.data()), 1);
}

TEST(Ds2480bOverPty, DeviceThatCannotBeOpened) {
  PtyRig rig(1);
  // A name beside the rig's link that nothing creates, so opening it fails with ENOENT.
  const std::string missing = rig.linkPath() + "-missing";
  tmex::bindPortPath(tmex::kDs2480bPortType, 2, missing);
  ::testing::internal::CaptureStderr();
  const std::int32_t session = TMExtendedStartSession(2, tmex::kDs2480bPortType, nullptr);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(session, 0);
  EXPECT_NE(said.find(missing), std::string::npos) << said;
  EXPECT_NE(said.find(std::strerror(ENOENT)), std::string::npos) << said;
}

TEST(Ds2480bOverPty, BuiltInPortType5) {
  // Still needed for its emulator and link, although the reset below undoes the driver
  // registration and port binding it made.
  PtyRig rig(1);
  // The library as at program start: port type 5 has its built-in driver, default settings.
  tmex::resetLibraryForTests();
  // Must come after the reset. Port 40 is bound here so that the built-in driver opens the
  // emulator's link.
  tmex::bindPortPath(tmex::kDs2480bPortType, 40, rig.linkPath());
  const std::int32_t session = TMExtendedStartSession(40, tmex::kDs2480bPortType, nullptr);
  ASSERT_GT(session, 0);
  EXPECT_EQ(TMSetup(session), tmex::kSetupReady);
  EXPECT_EQ(TMEndSession(session), 1);

  // Port numbers past the serial ranges name no device; nothing is opened.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(TMExtendedStartSession(97, tmex::kDs2480bPortType, nullptr), 0);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("port number 97"), std::string::npos) << said;
}

TEST(Ds2480bOverPty, EndingASessionEndsTheStrongPullUp) {
  PtyRig rig(1);
  const std::int32_t session = rig.openSession();
  ASSERT_GT(session, 0);
  ASSERT_GE(TMOneWireLevel(session, 0, 1, 0), 0);
  // Setting a level does not wait for the adapter, so the pulse may start a moment after the call
  // has returned.
  ASSERT_TRUE(rig.waitFor([&] { return rig.emulator().pulseRunning(); }));
  EXPECT_EQ(TMEndSession(session), 1);
  EXPECT_TRUE(rig.waitFor([&] { return !rig.emulator().pulseRunning(); }));
  const auto counters = rig.emulator().chipCounters();
  // The pulse was ended by a terminate command and not cut short by other traffic.
  EXPECT_EQ(counters.pulsesTerminated, 1u);
  EXPECT_EQ(counters.pulsesCutShort, 0u);
  // The emulator outlives the host's close: a new session on it works.
  EXPECT_GT(rig.openSession(), 0);
}

}  // namespace
}  // namespace qtm614::ds2480b
