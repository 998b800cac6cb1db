/*
 * Drives the emulated DS2480B with raw bytes and checks its answers, its mode and counters, and
 * what reaches the bus behind it. A test hands bytes to feed, which collects the answers, and then
 * looks at the recording bus for resets, slots and pull-ups. The earlier tests spell the bytes
 * out; a later one takes them from the driver's own encoding, so that both sides are compared. The
 * timing byte has to come first, since the model ignores what arrives before it.
 */
#include "tools/ds2480b-emulator/ds2480b_model.h"

#include <gtest/gtest.h>

#include <span>
#include <utility>
#include <vector>

#include "platform/tmex/adapters/ds2480b/ds2480b_protocol.h"
#include "platform/tmex/adapters/simulated/simulated_bus_master.h"
#include "tests/tools/ds2480b/test_buses.h"
#include "tools/ds2480b-emulator/network_bus.h"

namespace qtm614::emulator {
namespace {

using Bytes = std::vector<std::uint8_t>;

// All bytes arrive at the same moment, 0 unless given, so no timed pulse can run out between two
// of them. Tests of durations pass their own times to receive and advanceTo.
Bytes feed(Ds2480bModel& model, const Bytes& in, std::int64_t now = 0) {
  Bytes answers;
  for (std::uint8_t b : in) model.receive(b, now, answers);
  return answers;
}

// A model past its timing byte.
struct Calibrated {
  // The bus stands before the model because members are built in order and the model is given the
  // bus. The answer to the timing byte is dropped.
  RecordingBus bus;
  Ds2480bModel model{bus};
  Calibrated() { feed(model, {0xC1}); }
};

// Network 8's adapter falls silent at the same reset whether it is the simulated adapter or the
// emulated DS2480B, and stays silent: resets asked of a silent adapter are not counted.
TEST(Ds2480bModel, Network8FallsSilentAtTheSameResetAsTheSimulatedAdapter) {
  // Two separate networks of the same kind, so that each side counts its own resets and the counts
  // can be compared after every step.
  auto direct = tmex::simulated::buildNetwork(8);
  auto emulated = tmex::simulated::buildNetwork(8);
  tmex::simulated::SimulatedBusMaster master(*direct);
  NetworkBus bus(*emulated);
  // Runs two resets past the first unanswered one, to see that the silence lasts and that the
  // counts still agree.
  for (std::uint64_t reset = 1; reset <= tmex::simulated::kSilentFromReset + 2; ++reset) {
    const bool answered = master.reset() != tmex::ResetResult::AdapterFailure;
    bus.reset();
    EXPECT_EQ(answered, reset < tmex::simulated::kSilentFromReset) << "reset " << reset;
    EXPECT_EQ(bus.adapterSilent(), !answered) << "reset " << reset;
    EXPECT_EQ(emulated->adapterResets, direct->adapterResets) << "reset " << reset;
  }
}

TEST(Ds2480bModel, TimingByteFirstThenResets) {
  RecordingBus bus;
  Ds2480bModel model(bus);
  EXPECT_EQ(feed(model, {0x17, 0x91, 0xE1, 0x44}), Bytes{}) << "ignored before the timing byte";
  EXPECT_EQ(feed(model, {0xC1}), Bytes{0xCF});
  EXPECT_EQ(bus.resets, 0) << "the timing byte makes no bus activity";
  EXPECT_EQ(model.counters().timingResets, 1u);

  struct Case {
    ResetOutcome outcome;
    std::uint8_t command;
    std::uint8_t answer;
  };
  // The two lowest bits of the answer tell the bus state: 00 shorted (CCh), 01 presence (CDh), 10
  // alarming presence (CEh), 11 no presence (CFh). C5h is the same reset at flexible speed, the
  // one command counted as flexible below.
  const Case cases[] = {{ResetOutcome::Presence, 0xC1, 0xCD},
                        {ResetOutcome::NoPresence, 0xC1, 0xCF},
                        {ResetOutcome::Shorted, 0xC1, 0xCC},
                        {ResetOutcome::AlarmingPresence, 0xC1, 0xCE},
                        {ResetOutcome::Presence, 0xC5, 0xCD}};
  for (const Case& c : cases) {
    bus.outcome = c.outcome;
    EXPECT_EQ(feed(model, {c.command}), Bytes{c.answer}) << int{c.command};
  }
  // One reset for each case; the timing byte is not among them.
  EXPECT_EQ(bus.resets, 5);
  EXPECT_EQ(model.counters().flexibleCommands, 1u);

  model.powerUp();
  EXPECT_EQ(feed(model, {0xC1}), Bytes{0xCF}) << "a break needs a new timing byte";
  EXPECT_EQ(bus.resets, 5);
}

TEST(Ds2480bModel, SingleBits) {
  struct Case {
    std::uint8_t command;
    bool lineReads;
    std::uint8_t answer;
    bool written;
  };
  // Bit 4 of the command is the bit to write, and the answer repeats the command with the line's
  // reading in its two lowest bits: 91h gives 93h for a 1 and 90h for a 0. Writing 0 reads 0
  // whatever the line would give, so 81h gives 80h.
  const Case cases[] = {{0x91, true, 0x93, true},
                        {0x91, false, 0x90, true},
                        {0x81, true, 0x80, false},
                        {0x95, true, 0x97, true},
                        {0x85, true, 0x84, false}};
  for (const Case& c : cases) {
    Calibrated t;
    t.bus.reads = {c.lineReads};
    EXPECT_EQ(feed(t.model, {c.command}), Bytes{c.answer}) << int{c.command};
    ASSERT_EQ(t.bus.slots.size(), 1u);
    EXPECT_EQ(t.bus.slots[0].first, c.written);
    // The second half of a slot is the pull-up flag, which none of these commands sets.
    EXPECT_FALSE(t.bus.slots[0].second);
    EXPECT_FALSE(t.model.pulseRunning());
  }
}

TEST(Ds2480bModel, DataModeBytesAndEscapedE3) {
  Calibrated t;
  // Bits travel lowest first, so the second reading belongs to bit 1, and the FFh sent comes back
  // as FDh.
  t.bus.reads = {true, false, true, true, true, true, true, true};  // a chip pulls bit 1 low
  EXPECT_EQ(feed(t.model, {0xE1, 0xFF}), Bytes{0xFD});
  EXPECT_TRUE(t.model.inDataMode());
  EXPECT_EQ(feed(t.model, {0x44}), Bytes{0x44});
  EXPECT_EQ(t.bus.lastByteWritten(), 0x44);

  // In data mode E3h gets no answer until the next byte decides: another E3h makes it data, any
  // other byte is taken as a command.
  EXPECT_EQ(feed(t.model, {0xE3, 0xE3}), Bytes{0xE3}) << "doubled E3h is one data byte";
  EXPECT_EQ(t.bus.lastByteWritten(), 0xE3);
  EXPECT_TRUE(t.model.inDataMode());
  EXPECT_EQ(t.model.counters().escapedE3, 1u);

  EXPECT_EQ(feed(t.model, {0xE3}), Bytes{});
  const int resets = t.bus.resets;
  EXPECT_EQ(feed(t.model, {0xC1}), Bytes{0xCD}) << "E3h and a command: back in command mode";
  EXPECT_FALSE(t.model.inDataMode());
  EXPECT_EQ(t.bus.resets, resets + 1);
  EXPECT_EQ(feed(t.model, {0xE3, 0xE3}), Bytes{}) << "E3h in command mode does nothing";
  // FFh, 44h and the doubled E3h; the mode switches and the E3h bytes in command mode are not
  // counted.
  EXPECT_EQ(t.model.counters().dataBytes, 3u);
}

TEST(Ds2480bModel, ConfigurationWritesAndReads) {
  Calibrated t;
  struct Case {
    std::uint8_t command;
    Bytes answer;
  };
  // The cases share one model, so their order matters. A write carries the parameter in bits 4 to
  // 6 and the value in bits 1 to 3, and is answered with bit 0 cleared: 17h sets parameter 1 to 3
  // and gives 16h. A read has zeros in bits 4 to 6 and the parameter in bits 1 to 3: 03h then
  // gives the 3 back, shifted left by one, as 06h.
  const Case cases[] = {
      {0x0F, {0x00}},  // baud: 9600
      {0x07, {0x08}},  // strong pull-up: 524 ms at power-up
      {0x17, {0x16}}, {0x03, {0x06}}, {0x3F, {0x3E}}, {0x07, {0x0E}}, {0x45, {0x44}},
      {0x09, {0x04}}, {0x5B, {0x5A}}, {0x0B, {0x0A}}, {0x01, {}},  // parameter 000 does not exist
      {0x16, {}},                                                  // bit 0 clear: not a command
  };
  for (const Case& c : cases) {
    EXPECT_EQ(feed(t.model, {c.command}), c.answer) << int{c.command};
  }
  // The 7 comes from 3Fh, which also changed the answer to 07h from 08h to 0Eh.
  EXPECT_EQ(t.model.parameter(3), 7);
  EXPECT_EQ(t.model.counters().configWrites, 4u);
}

TEST(Ds2480bModel, InfinitePulseEndsWithF1h) {
  Calibrated t;
  // Value 7 for the pull-up duration means without end, so the pulse started by EDh needs F1h to
  // stop it.
  feed(t.model, {0x3F});
  EXPECT_EQ(feed(t.model, {0xED}), Bytes{});
  EXPECT_TRUE(t.model.pulseRunning());
  EXPECT_EQ(t.bus.pullUpStarts, 1);
  Bytes later;
  // Times are in microseconds, so this is a minute.
  t.model.advanceTo(60'000'000, later);
  EXPECT_EQ(later, Bytes{}) << "an infinite pulse does not end by itself";
  EXPECT_EQ(feed(t.model, {0xF1}), Bytes{0xEC});
  EXPECT_FALSE(t.model.pulseRunning());
  EXPECT_EQ(t.bus.pullUpEnds, 1);
  EXPECT_EQ(feed(t.model, {0xF1}), Bytes{}) << "F1h without a pulse does nothing";
  EXPECT_EQ(t.model.counters().pulsesTerminated, 1u);
  EXPECT_EQ(t.model.counters().programPulses, 0u);
}

TEST(Ds2480bModel, PullUpArmedOnTheLastBit) {
  Calibrated t;
  feed(t.model, {0x3F});
  // Convert T (44h) as eight single bits, the pull-up flag on the last.
  Bytes bits = {0x81, 0x81, 0x91, 0x81, 0x81, 0x81, 0x91, 0x83};
  EXPECT_EQ(feed(t.model, bits), (Bytes{0x80, 0x80, 0x93, 0x80, 0x80, 0x80, 0x93, 0x80}));
  EXPECT_EQ(t.bus.lastByteWritten(), 0x44);
  EXPECT_TRUE(t.bus.slots.back().second) << "armed on the last slot itself";
  // The bus got the flag together with the slot, so the pull-up begins as the bit ends, without a
  // second call that could come too late for the chip.
  EXPECT_EQ(t.bus.pullUpStarts, 0) << "no separate, late start";
  EXPECT_TRUE(t.model.pulseRunning());
  EXPECT_EQ(feed(t.model, {0xF1}), Bytes{0xEC});
  EXPECT_EQ(t.bus.pullUpEnds, 1);
}

TEST(Ds2480bModel, TimedPulsesEndByThemselves) {
  Calibrated t;
  feed(t.model, {0x31});  // strong pull-up 16.4 ms
  Bytes answers;
  t.model.receive(0xED, 1'000, answers);
  // Started at 1000 with 16400 to run. The two steps below show that the pulse still runs one
  // microsecond earlier and ends exactly at the deadline.
  EXPECT_EQ(t.model.pulseDeadline(), 17'400);
  t.model.advanceTo(17'399, answers);
  EXPECT_EQ(answers, Bytes{});
  t.model.advanceTo(17'400, answers);
  EXPECT_EQ(answers, Bytes{0xEC});
  EXPECT_EQ(t.model.counters().pulsesTimedOut, 1u);
  EXPECT_EQ(t.bus.pullUpEnds, 1);
}

TEST(Ds2480bModel, AnotherByteCutsAPulseShort) {
  Calibrated t;
  feed(t.model, {0x3F, 0xED});
  // The reset is still carried out after the pulse ends, so one byte brings two answers. A pulse
  // ended this way has its own counter, apart from those ended by F1h.
  EXPECT_EQ(feed(t.model, {0xC1}), (Bytes{0xEC, 0xCD})) << "the pulse answer comes first";
  EXPECT_EQ(t.model.counters().pulsesCutShort, 1u);
  EXPECT_EQ(t.model.counters().pulsesTerminated, 0u);
}

TEST(Ds2480bModel, ProgramPulseIsCountedAndNotAPullUp) {
  Calibrated t;
  feed(t.model, {0x2F});  // 12 V pulse: infinite
  // FDh is EDh with bit 4 set, which selects the 12 V pulse. Its end is answered with FCh, and the
  // bus sees neither a start nor an end of a pull-up.
  EXPECT_EQ(feed(t.model, {0xFD}), Bytes{});
  EXPECT_EQ(t.model.counters().programPulses, 1u);
  EXPECT_EQ(t.bus.pullUpStarts, 0);
  EXPECT_EQ(feed(t.model, {0xF1}), Bytes{0xFC});
  EXPECT_EQ(t.bus.pullUpEnds, 0);
}

// The driver and the emulated adapter read the encoding from one table; this sends the driver's
// own commands and reads the answers with the driver's own decoding, so a literal byte creeping
// back into either side shows here.
TEST(Ds2480bModel, AnswersTheDriversCommandsAsTheDriverReadsThem) {
  using ds2480b::Speed;
  const Speed speeds[] = {Speed::Standard, Speed::Flexible, Speed::Overdrive};

  struct ResetCase {
    ResetOutcome outcome;
    ds2480b::BusState state;
  };
  const ResetCase resets[] = {{ResetOutcome::Presence, ds2480b::BusState::Presence},
                              {ResetOutcome::AlarmingPresence, ds2480b::BusState::AlarmingPresence},
                              {ResetOutcome::NoPresence, ds2480b::BusState::NoPresence},
                              {ResetOutcome::Shorted, ds2480b::BusState::Shorted}};
  for (Speed speed : speeds) {
    // The model reports its speed as a plain number, compared here with the driver's enum value.
    const unsigned code = static_cast<unsigned>(speed);
    for (const ResetCase& r : resets) {
      // A fresh model for each case, so that a speed or a pulse left by the one before cannot hide
      // a mistake.
      Calibrated t;
      t.bus.outcome = r.outcome;
      const Bytes answer = feed(t.model, {ds2480b::resetCommand(speed)});
      ASSERT_EQ(answer.size(), 1u) << code;
      const auto decoded = ds2480b::decodeResetAnswer(answer[0]);
      ASSERT_TRUE(decoded.has_value()) << code << " " << int{answer[0]};
      EXPECT_EQ(decoded->bus, r.state) << code;
      EXPECT_EQ(t.model.speed(), code);
    }
    for (bool value : {false, true}) {
      for (bool pullUp : {false, true}) {
        Calibrated t;
        t.bus.reads = {true};  // a 1 slot reads 1, a 0 slot 0
        const std::uint8_t command = ds2480b::singleBitCommand(value, speed, pullUp);
        const Bytes answer = feed(t.model, {command});
        ASSERT_EQ(answer.size(), 1u) << int{command};
        // With the line reading 1, the decoded answer has to equal the bit written, for a 0 as
        // well as for a 1.
        EXPECT_EQ(ds2480b::decodeSingleBitAnswer(command, answer[0]), value) << int{command};
        ASSERT_EQ(t.bus.slots.size(), 1u);
        EXPECT_EQ(t.bus.slots[0], std::make_pair(value, pullUp)) << int{command};
        EXPECT_EQ(t.model.speed(), code);
        ASSERT_EQ(t.model.pulseRunning(), pullUp) << int{command};
        // An armed bit leaves a pulse running, so it is ended here and its answer has to be one
        // the driver recognises.
        if (pullUp) {
          const Bytes end = feed(t.model, {ds2480b::kTerminatePulse});
          ASSERT_EQ(end.size(), 1u);
          EXPECT_TRUE(ds2480b::isPulseEndAnswer(end[0])) << int{end[0]};
        }
      }
    }
    for (bool on : {true, false}) {
      Calibrated t;
      EXPECT_EQ(feed(t.model, {ds2480b::searchAcceleratorCommand(on, speed)}), Bytes{});
      EXPECT_EQ(t.model.searchAcceleratorOn(), on);
      EXPECT_EQ(t.model.speed(), code);
    }
  }

  // Every parameter but the baud rate (which would move the line) written and read back.
  using ds2480b::Parameter;
  const Parameter parameters[] = {Parameter::PullDownSlewRate,     Parameter::ProgramPulseDuration,
                                  Parameter::StrongPullUpDuration, Parameter::Write1LowTime,
                                  Parameter::SampleOffset,         Parameter::LoadSensorThreshold};
  for (Parameter parameter : parameters) {
    // A value has three bits, so 0 to 7 covers every setting of each parameter.
    for (std::uint8_t value = 0; value < 8; ++value) {
      Calibrated t;
      const std::uint8_t write = ds2480b::configWriteCommand(parameter, value);
      EXPECT_EQ(feed(t.model, {write}), Bytes{ds2480b::configWriteAnswer(write)}) << int{write};
      EXPECT_EQ(t.model.parameter(static_cast<unsigned>(parameter)), value) << int{write};
      const Bytes read = feed(t.model, {ds2480b::configReadCommand(parameter)});
      ASSERT_EQ(read.size(), 1u) << int{write};
      EXPECT_EQ(ds2480b::decodeConfigReadAnswer(read[0]), value) << int{write};
    }
  }

  {
    Calibrated t;
    // The driver's prepared commands go out in one run, and the answers must match its expected
    // list byte for byte. Afterwards the accelerator is off and the pull-up lasts until it is
    // ended.
    const auto known = ds2480b::knownStateCommands();
    const auto expected = ds2480b::knownStateAnswers();
    EXPECT_EQ(feed(t.model, Bytes(known.begin(), known.end())),
              Bytes(expected.begin(), expected.end()));
    EXPECT_FALSE(t.model.searchAcceleratorOn());
    EXPECT_EQ(t.model.parameter(static_cast<unsigned>(Parameter::StrongPullUpDuration)),
              ds2480b::kInfiniteDuration);
  }
  for (Speed speed : speeds) {
    Calibrated t;
    const auto detection = ds2480b::detectionCommands(speed);
    const Bytes answers = feed(t.model, Bytes(detection.begin(), detection.end()));
    // This has to stop the test on a mismatch: the span below has a fixed length and must not be
    // built over fewer bytes.
    ASSERT_EQ(answers.size(), ds2480b::kDetectionAnswerCount);
    EXPECT_TRUE(ds2480b::detectionAnswered(
        speed, std::span<const std::uint8_t, ds2480b::kDetectionAnswerCount>(answers.data(),
                                                                             answers.size())));
  }

  {
    Calibrated t;
    EXPECT_EQ(feed(t.model, {ds2480b::pulseCommand(false, false)}), Bytes{});
    EXPECT_TRUE(t.model.pulseRunning());
    EXPECT_EQ(t.bus.pullUpStarts, 1) << "a 5 V pulse, not a 12 V one";
    const Bytes end = feed(t.model, {ds2480b::kTerminatePulse});
    ASSERT_EQ(end.size(), 1u);
    EXPECT_TRUE(ds2480b::isPulseEndAnswer(end[0])) << int{end[0]};
    EXPECT_EQ(t.model.counters().programPulses, 0u);

    EXPECT_EQ(feed(t.model, {ds2480b::kSwitchToDataMode}), Bytes{});
    EXPECT_TRUE(t.model.inDataMode());
    // Two bytes bring one answer, because the switch to command mode is silent and only the reset
    // replies.
    EXPECT_EQ(feed(t.model, {ds2480b::kSwitchToCommandMode, ds2480b::resetCommand(Speed::Standard)})
                  .size(),
              1u);
    EXPECT_FALSE(t.model.inDataMode());
  }
}

// Decodes the accelerator's answer independently of the driver: ROM bit n is in bits 2n, 2n+1.
void decode(const Bytes& answer, std::uint64_t& path, std::uint64_t& conflicts) {
  path = conflicts = 0;
  for (unsigned n = 0; n < 64; ++n) {
    // Four ROM bits share a byte, the conflict in the even bit and the path taken in the odd one
    // above it. ROM bit 5, for instance, is in byte 1, with its conflict in bit 2 and its path in
    // bit 3.
    const unsigned byte = answer[n / 4];
    conflicts |= static_cast<std::uint64_t>((byte >> (2 * (n % 4))) & 1u) << n;
    path |= static_cast<std::uint64_t>((byte >> (2 * (n % 4) + 1)) & 1u) << n;
  }
}

Bytes searchPass(Ds2480bModel& model, std::uint64_t directions) {
  // Reset, data mode, the Search ROM command F0h, then back to command mode to turn the
  // accelerator on, and data mode again for the sixteen direction bytes. The accelerator must come
  // on after F0h, or that byte would itself be taken as directions.
  Bytes in = {0xC1, 0xE1, 0xF0, 0xE3, 0xB1, 0xE1};
  for (unsigned k = 0; k < 16; ++k) {
    unsigned byte = 0;
    for (unsigned j = 0; j < 4; ++j) {
      // A direction goes into the odd bit of its pair. Directions with only bit 4 set give 02h in
      // the second byte and 00h in the rest.
      if ((directions >> (4 * k + j)) & 1u) byte |= 1u << (2 * j + 1);
    }
    in.push_back(static_cast<std::uint8_t>(byte));
  }
  // Turns the accelerator off again, so that later data bytes are plain bytes.
  in.insert(in.end(), {0xE3, 0xA1});
  return feed(model, in);
}

TEST(Ds2480bModel, SearchAccelerator) {
  // Bit 4 is the first place where the two differ, and following either value leaves one chip, so
  // bit 40 no longer conflicts. The expected conflicts are therefore bit 4 alone, which happens to
  // be the same number as low.
  const std::uint64_t low = 0x0000000000000010ULL;  // differs from high at bits 4 and 40
  const std::uint64_t high = 0x0000010000000000ULL;
  struct Case {
    const char* name;
    std::vector<std::uint64_t> roms;
    std::uint64_t directions;
    std::uint64_t path;
    std::uint64_t conflicts;
  };
  const std::uint64_t top = std::uint64_t{1} << 63;
  const Case cases[] = {
      {"one chip, no conflicts", {0x28616412'3C7A01B1ULL}, 0, 0x28616412'3C7A01B1ULL, 0},
      {"conflict takes 0", {low, high}, 0, high, low},
      {"conflict takes 1", {low, high}, low, low, low},
      {"forced to a chip that is there", {low, high}, high, high, low},
      // Forcing 1 at bit 4 leaves the chip with 0 there out; bit 40 then has no conflict.
      {"directions elsewhere follow the chips", {low, high}, low | high, low, low},
      {"no chip answers the bits", {}, 0, ~0ULL, ~0ULL},
  };
  for (const Case& c : cases) {
    SearchBus bus(c.roms);
    Ds2480bModel model(bus);
    feed(model, {0xC1});
    const Bytes answers = searchPass(model, c.directions);
    // One answer for the reset, one for F0h and sixteen for the directions; the mode switches and
    // accelerator commands add none.
    ASSERT_EQ(answers.size(), 18u) << c.name;
    EXPECT_EQ(answers[0], c.roms.empty() ? 0xCF : 0xCD) << c.name;
    EXPECT_EQ(answers[1], 0xF0) << c.name;
    std::uint64_t path = 0;
    std::uint64_t conflicts = 0;
    decode(Bytes(answers.begin() + 2, answers.end()), path, conflicts);
    EXPECT_EQ(path, c.path) << c.name;
    EXPECT_EQ(conflicts, c.conflicts) << c.name;
    EXPECT_FALSE(model.searchAcceleratorOn()) << c.name;
    EXPECT_EQ(model.counters().searchBytes, 16u) << c.name;
    if (c.roms.empty()) {
      // With no chip both reads of a bit give 1, so path and conflict are set together, up to the
      // last bit, although every direction was 0.
      EXPECT_EQ(path & conflicts & top, top);
    }
  }
}

}  // namespace
}  // namespace qtm614::emulator
