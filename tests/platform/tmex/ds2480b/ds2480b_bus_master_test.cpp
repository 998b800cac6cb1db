/*
 * Runs the DS2480B bus master against an in-memory serial line with a model of the adapter behind
 * it. The tests compare the exact bytes written, the number of answers each read asks for and what
 * reached the 1-Wire bus. Faults come from the line: it can withhold answers while the model still
 * receives bytes, close, or alter one chosen answer. After a failed operation the master no longer
 * knows the adapter's state, so the next operation first resyncs and restores the parameters.
 */
#include "platform/tmex/adapters/ds2480b/ds2480b_bus_master.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "tests/platform/tmex/ds2480b/loopback_serial_port.h"
#include "tests/tools/ds2480b/test_buses.h"

namespace qtm614::ds2480b {
namespace {

using Bytes = std::vector<std::uint8_t>;
using tmex::Outcome;
using tmex::ResetResult;

// The fields are built in the order bus, line, master, because the line refers to the bus and the
// master's port to the line. They are destroyed in reverse, so the master can still write its
// closing bytes to a living line. Reordering the fields breaks both.
template <typename Bus>
struct Rig {
  template <typename... Args>
  explicit Rig(Ds2480bSettings settings, Args&&... args)
      : bus(std::forward<Args>(args)...),
        line(bus),
        master(std::make_unique<Ds2480bBusMaster>(std::make_unique<LoopbackSerialPort>(line),
                                                  settings)) {}

  // Detects the adapter and forgets the traffic that took.
  void detected() {
    ASSERT_EQ(master->detect(), Outcome::Ok);
    line.writes.clear();
    line.reads.clear();
  }

  Bus bus;
  LoopbackLine line;
  // Held by pointer so that a test can destroy the master alone and look at what it wrote. Mind
  // the difference: master.reset() ends the driver, master->reset() resets the bus.
  std::unique_ptr<Ds2480bBusMaster> master;
};

using RecordingRig = Rig<emulator::RecordingBus>;

// What a resync writes: back to command mode from any state, then the known state.
const Bytes kResync = {0xE3, 0xF1, 0xE3, 0xF1};
// A1h switches the search accelerator off and gets no answer. A byte such as 17h sets a parameter:
// its bits 0 001 011 1 name parameter 1 and value 3. So 45h, 5Bh, 3Fh and 71h set parameters 4, 5,
// 3 and 7 to 2, 5, 7 and 0, and 0Fh reads parameter 7 back. That makes six answers for seven
// bytes.
const Bytes kKnownState = {0xA1, 0x17, 0x45, 0x5B, 0x3F, 0x71, 0x0F};

TEST(Ds2480bBusMaster, DetectionSequence) {
  struct Case {
    Speed speed;
    std::uint8_t probe;
  };
  // The probe writes a single 1 bit, and its code carries the speed: 91h for standard, 95h for
  // flexible.
  for (const Case c : {Case{Speed::Standard, 0x91}, Case{Speed::Flexible, 0x95}}) {
    RecordingRig rig(Ds2480bSettings{c.speed});
    EXPECT_EQ(rig.master->detect(), Outcome::Ok);
    EXPECT_EQ(rig.line.breaks, 1);
    EXPECT_EQ(rig.line.writes,
              (std::vector<Bytes>{{0xC1}, {0xA1, 0x17, 0x45, 0x5B, 0x3F, 0x71, 0x0F, c.probe}}));
    // Eight bytes follow the timing byte, but A1h is not answered, so seven answers are read. The
    // C1h before them sets the adapter's timing after the break and causes no bus reset.
    EXPECT_EQ(rig.line.reads, std::vector<std::size_t>{7});
    EXPECT_EQ(rig.line.model.parameter(3), 7) << "strong pull-up until terminated";
    EXPECT_EQ(rig.line.model.counters().timingResets, 1u);
    EXPECT_EQ(rig.bus.resets, 0) << "detection makes no bus reset";
  }
}

TEST(Ds2480bBusMaster, DetectionRecoversFromDataMode) {
  RecordingRig rig(Ds2480bSettings{});
  rig.line.breakResetsChip = false;  // as on a pseudo-terminal
  Bytes ignored;
  // Leaves the adapter in data mode, as another program might. With the break not reaching the
  // chip, nothing but the driver's own bytes can bring it out.
  for (std::uint8_t b : {0xC1, 0xE1}) rig.line.model.receive(b, 0, ignored);
  ASSERT_TRUE(rig.line.model.inDataMode());
  EXPECT_EQ(rig.master->detect(), Outcome::Ok);
  EXPECT_EQ(rig.line.breaks, 2) << "the first try saw its bytes echoed";
  const Bytes written = rig.line.allWritten();
  const Bytes resync = {0xE3, 0xF1, 0xE3, 0xF1};
  // Looks for the resync anywhere in the traffic, since the bytes of the first, failed try come
  // before it.
  EXPECT_NE(std::search(written.begin(), written.end(), resync.begin(), resync.end()),
            written.end());
  EXPECT_FALSE(rig.line.model.inDataMode());
}

TEST(Ds2480bBusMaster, DetectionTakesALateTimingAnswer) {
  RecordingRig rig(Ds2480bSettings{});
  rig.line.holdBackNextAnswers = true;  // the timing byte's answer comes after the settling time
  EXPECT_EQ(rig.master->detect(), Outcome::Ok);
  EXPECT_EQ(rig.line.breaks, 1) << "detected at the first try";
  // Eight answers arrive instead of seven: the late one of the timing byte and the usual seven.
  // The second read fetches the one left over, so none stays behind for the next operation.
  EXPECT_EQ(rig.line.reads, (std::vector<std::size_t>{7, 1}));
  EXPECT_EQ(rig.line.model.counters().busResets, 0u);
}

TEST(Ds2480bBusMaster, DetectionFailures) {
  RecordingRig silent(Ds2480bSettings{Speed::Standard, std::chrono::milliseconds(1), 3});
  silent.line.silent = true;
  EXPECT_EQ(silent.master->detect(), Outcome::AdapterFailure);
  EXPECT_EQ(silent.line.breaks, 3) << "tries as often as configured";
  // Silence is not the same as a lost device: the adapter may answer later, so it may be tried
  // again. A closed port is what sets vanished().
  EXPECT_FALSE(silent.master->vanished());

  RecordingRig gone(Ds2480bSettings{});
  gone.line.closed = true;
  EXPECT_EQ(gone.master->detect(), Outcome::AdapterFailure);
  EXPECT_EQ(gone.line.breaks, 1) << "a vanished device is not tried again";
  EXPECT_TRUE(gone.master->vanished());
}

TEST(Ds2480bBusMaster, ResetAnswers) {
  struct Case {
    emulator::ResetOutcome bus;
    ResetResult expected;
  };
  const Case cases[] = {{emulator::ResetOutcome::Presence, ResetResult::Presence},
                        {emulator::ResetOutcome::NoPresence, ResetResult::NoPresence},
                        {emulator::ResetOutcome::Shorted, ResetResult::Short},
                        {emulator::ResetOutcome::AlarmingPresence, ResetResult::AlarmPresence}};
  for (const Case& c : cases) {
    RecordingRig rig(Ds2480bSettings{});
    rig.detected();
    rig.bus.outcome = c.bus;
    EXPECT_EQ(rig.master->reset(), c.expected);
    // Detection ends in command mode, so C1h needs no E3h before it and the whole reset is one
    // byte out and one back.
    EXPECT_EQ(rig.line.writes, (std::vector<Bytes>{{0xC1}}));
    EXPECT_EQ(rig.line.reads, std::vector<std::size_t>{1});
  }
  RecordingRig flexible(Ds2480bSettings{Speed::Flexible});
  flexible.detected();
  EXPECT_EQ(flexible.master->reset(), ResetResult::Presence);
  EXPECT_EQ(flexible.line.writes, (std::vector<Bytes>{{0xC5}}));
}

TEST(Ds2480bBusMaster, ResetRecoversWhenTheAdapterWasInDataMode) {
  RecordingRig rig(Ds2480bSettings{});
  rig.detected();
  Bytes ignored;
  rig.line.model.receive(0xE1, 0, ignored);  // behind the driver's back
  EXPECT_EQ(rig.master->reset(), ResetResult::Presence);
  // In data mode the first C1h is taken as data and echoed, which is no valid reset answer. The
  // driver then resyncs and repeats the reset within the same call, so the caller still gets the
  // presence.
  EXPECT_EQ(rig.line.writes, (std::vector<Bytes>{{0xC1}, kResync, kKnownState, {0xC1}}));
  // The first C1h went out as a data byte, so the repeated one is the only reset the bus sees.
  EXPECT_EQ(rig.bus.resets, 1);
}

// What other programs leave behind them, fed to the adapter behind the driver's back.
struct LeftBehind {
  const char* name;
  Bytes bytes;
};
// The parameters in the third entry all differ from the known state: 13h sets parameter 1 to 1,
// 35h sets 3 to 2, and 41h and 51h set 4 and 5 to 0. A resync that restored just the mode would be
// caught.
const LeftBehind kLeftBehind[] = {
    {"data mode, accelerator on", {0xB1, 0xE1}},
    {"command mode, accelerator on at flexible speed", {0xB5}},
    {"parameters changed, then data mode", {0x13, 0x35, 0x41, 0x51, 0xE1}},
    {"in the middle of an accelerated search", {0xE1, 0xF0, 0xE3, 0xB1, 0xE1, 0x00, 0x00}},
};

// Mirrors the bytes of kKnownState, so the two must change together. It also demands command mode,
// which a caller has to establish after byte traffic.
void expectKnownState(const emulator::Ds2480bModel& model) {
  EXPECT_FALSE(model.inDataMode());
  EXPECT_FALSE(model.searchAcceleratorOn());
  EXPECT_FALSE(model.pulseRunning());
  EXPECT_EQ(model.parameter(1), 3) << "slew 1.37 V/us";
  EXPECT_EQ(model.parameter(3), 7) << "strong pull-up until terminated";
  EXPECT_EQ(model.parameter(4), 2) << "write-1 low 10 us";
  EXPECT_EQ(model.parameter(5), 5) << "sample offset 8 us";
  EXPECT_EQ(model.parameter(7), 0) << "9600 baud";
}

TEST(Ds2480bBusMaster, ResyncLeavesTheKnownState) {
  for (const LeftBehind& left : kLeftBehind) {
    SCOPED_TRACE(left.name);
    RecordingRig rig(Ds2480bSettings{});
    rig.detected();
    Bytes ignored;
    for (std::uint8_t b : left.bytes) rig.line.model.receive(b, 0, ignored);
    rig.line.silent = true;  // the operation fails; the next one resyncs first
    EXPECT_EQ(rig.master->touchByte(0xFF, false).outcome, Outcome::AdapterFailure);
    rig.line.silent = false;
    rig.line.writes.clear();
    rig.bus.resets = 0;
    // Taken here because the bytes left behind and the failed touch have already counted. Only
    // what is added after this point belongs to the second touch.
    const emulator::Ds2480bCounters before = rig.line.model.counters();
    EXPECT_EQ(rig.master->touchByte(0xFF, false).outcome, Outcome::Ok);
    EXPECT_EQ(rig.line.writes, (std::vector<Bytes>{kResync, kKnownState, {0xE1, 0xFF}}));
    EXPECT_EQ(rig.bus.resets, 0) << "a resync makes no bus activity";
    // The byte went to the bus, not to the search accelerator.
    EXPECT_EQ(rig.line.model.counters().dataBytes, before.dataBytes + 1);
    EXPECT_EQ(rig.line.model.counters().searchBytes, before.searchBytes);
    EXPECT_EQ(rig.line.model.speed(), 0u) << "standard speed";
    // The touched byte left the adapter in data mode. A reset brings it back to command mode,
    // which expectKnownState asks for.
    rig.master->reset();
    expectKnownState(rig.line.model);
  }
}

TEST(Ds2480bBusMaster, DetectionLeavesTheKnownState) {
  // As on a pseudo-terminal, where the break does not reach the adapter.
  for (const LeftBehind& left : kLeftBehind) {
    SCOPED_TRACE(left.name);
    RecordingRig rig(Ds2480bSettings{});
    rig.line.breakResetsChip = false;
    Bytes ignored;
    // The model is fresh and no break will reset it, so it takes its first byte for the timing
    // byte. C1h uses that up; the bytes left behind then act as commands.
    rig.line.model.receive(0xC1, 0, ignored);
    for (std::uint8_t b : left.bytes) rig.line.model.receive(b, 0, ignored);
    EXPECT_EQ(rig.master->detect(), Outcome::Ok);
    expectKnownState(rig.line.model);
    EXPECT_EQ(rig.line.model.speed(), 0u) << "standard speed";
  }
}

TEST(Ds2480bBusMaster, DetectionDropsAPulseAnswerStillOwed) {
  // The answer of a pulse ended just before the detection goes with the detection's flushes:
  // the next operation reads its own answer only.
  RecordingRig rig(Ds2480bSettings{});
  rig.detected();
  ASSERT_EQ(rig.master->strongPullUpNow(), Outcome::Ok);
  // The pulse's end produces an answer that is not read here but left for the next operation to
  // collect.
  ASSERT_EQ(rig.master->endStrongPullUp(), Outcome::Ok);
  ASSERT_EQ(rig.master->detect(), Outcome::Ok);
  rig.line.reads.clear();
  EXPECT_EQ(rig.master->touchByte(0xFF, false).outcome, Outcome::Ok);
  // Had the pulse answer still been owed, this read would have asked for two bytes.
  EXPECT_EQ(rig.line.reads, std::vector<std::size_t>{1});
}

TEST(Ds2480bBusMaster, ResyncThatIsNotConfirmedFails) {
  // Each answer of the known state garbled in turn: the operation is -12, never a guess.
  for (int answer = 0; answer < 6; ++answer) {
    RecordingRig rig(Ds2480bSettings{});
    rig.detected();
    rig.line.silent = true;
    // This failure leaves the adapter's state unknown, which makes the next reset start with the
    // resync whose answers are garbled.
    EXPECT_EQ(rig.master->reset(), ResetResult::AdapterFailure);
    rig.line.silent = false;
    rig.line.garbleNextAnswer = answer;
    rig.line.garbleMask = 0x02;
    rig.bus.resets = 0;
    EXPECT_EQ(rig.master->reset(), ResetResult::AdapterFailure) << "answer " << answer;
    EXPECT_EQ(rig.bus.resets, 0) << "nothing reaches the bus after a failed resync";
    // The garbling hits one answer and is then spent, so this third reset gets a clean resync.
    EXPECT_EQ(rig.master->reset(), ResetResult::Presence) << "the next call resyncs again";
  }
}

TEST(Ds2480bBusMaster, BytesInDataModeWithE3hDoubled) {
  RecordingRig rig(Ds2480bSettings{});
  rig.detected();
  struct Case {
    std::uint8_t byte;
    Bytes written;
  };
  // The cases share one adapter and depend on their order: the first switches to data mode with
  // E1h and the others stay there. E3h is doubled because alone it would switch back to command
  // mode; E1h and F1h are plain data in this mode.
  const Case cases[] = {
      {0x44, {0xE1, 0x44}}, {0xE3, {0xE3, 0xE3}}, {0xFF, {0xFF}}, {0xE1, {0xE1}}, {0xF1, {0xF1}}};
  for (const Case& c : cases) {
    rig.line.writes.clear();
    const tmex::ByteAnswer answer = rig.master->touchByte(c.byte, false);
    EXPECT_EQ(answer.outcome, Outcome::Ok);
    EXPECT_EQ(answer.value, c.byte) << "an idle bus echoes what was written";
    EXPECT_EQ(rig.bus.lastByteWritten(), c.byte);
    EXPECT_EQ(rig.line.writes, (std::vector<Bytes>{c.written})) << int{c.byte};
  }
  // The bits come least significant first: 0, 1, 0, 0, 1, 1, 1, 1 make 2 + 16 + 32 + 64 + 128 =
  // F2h.
  rig.bus.reads = {false, true, false, false, true, true, true, true};
  EXPECT_EQ(rig.master->touchByte(0xFF, false).value, 0xF2) << "what the chips pulled low";
  rig.line.writes.clear();
  EXPECT_EQ(rig.master->reset(), ResetResult::Presence);
  EXPECT_EQ(rig.line.writes, (std::vector<Bytes>{{0xE3, 0xC1}}));
}

TEST(Ds2480bBusMaster, SingleBits) {
  RecordingRig rig(Ds2480bSettings{});
  rig.detected();
  // Just one bit is queued, so the first slot reads 0. After that the bus is idle and a slot reads
  // back what it wrote.
  rig.bus.reads = {false};
  EXPECT_EQ(rig.master->touchBit(true, false).value, false);
  EXPECT_EQ(rig.master->touchBit(true, false).value, true);
  EXPECT_EQ(rig.master->touchBit(false, false).value, false);
  EXPECT_EQ(rig.line.writes, (std::vector<Bytes>{{0x91}, {0x91}, {0x81}}));
  EXPECT_FALSE(rig.line.model.pulseRunning());
}

TEST(Ds2480bBusMaster, PullUpAfterABitEndsWithoutWaiting) {
  RecordingRig rig(Ds2480bSettings{});
  rig.detected();
  EXPECT_EQ(rig.master->touchBit(true, true).outcome, Outcome::Ok);
  EXPECT_TRUE(rig.bus.slots.back().second);
  EXPECT_TRUE(rig.line.model.pulseRunning());
  EXPECT_EQ(rig.master->endStrongPullUp(), Outcome::Ok);
  EXPECT_FALSE(rig.line.model.pulseRunning());
  // 93h is the write-1 code 91h with bit 1 set, which starts the pull-up right after the slot. F1h
  // ends it.
  EXPECT_EQ(rig.line.writes, (std::vector<Bytes>{{0x93}, {0xF1}}));
  EXPECT_EQ(rig.line.reads, std::vector<std::size_t>{1}) << "ending the pull-up waits for nothing";
  EXPECT_EQ(rig.master->reset(), ResetResult::Presence);
  EXPECT_EQ(rig.line.reads, (std::vector<std::size_t>{1, 2})) << "pulse answer read with the reset";
}

TEST(Ds2480bBusMaster, PullUpArmedAfterAByte) {
  RecordingRig rig(Ds2480bSettings{});
  rig.detected();
  const tmex::ByteAnswer answer = rig.master->touchByte(0x44, true);
  EXPECT_EQ(answer.outcome, Outcome::Ok);
  EXPECT_EQ(answer.value, 0x44);
  // With a pull-up to follow, the byte goes out as eight single bits in command mode, so the last
  // slot can start the pull-up itself. 44h is 0, 0, 1, 0, 0, 0, 1, 0 from its lowest bit: 81h for
  // a 0, 91h for a 1, and 83h for the final 0 with the pull-up.
  EXPECT_EQ(rig.line.writes,
            (std::vector<Bytes>{{0x81, 0x81, 0x91, 0x81, 0x81, 0x81, 0x91, 0x83}}));
  EXPECT_EQ(rig.line.reads, std::vector<std::size_t>{8});
  EXPECT_EQ(rig.bus.lastByteWritten(), 0x44);
  EXPECT_TRUE(rig.bus.slots.back().second);
  // No separate pulse was started: the pull-up belongs to the last slot and leaves no gap in which
  // a parasite chip would lack power.
  EXPECT_EQ(rig.bus.pullUpStarts, 0);
  EXPECT_TRUE(rig.line.model.pulseRunning());
  // Traffic ends the pull-up first, with F1h.
  EXPECT_EQ(rig.master->touchByte(0xFF, false).outcome, Outcome::Ok);
  EXPECT_EQ(rig.line.model.counters().pulsesTerminated, 1u);
  // The driver ended the pulse itself with F1h before sending the next byte, so traffic did not
  // cut it off.
  EXPECT_EQ(rig.line.model.counters().pulsesCutShort, 0u);
}

TEST(Ds2480bBusMaster, StrongPullUpNowWaitsForNothing) {
  RecordingRig rig(Ds2480bSettings{});
  rig.detected();
  EXPECT_EQ(rig.master->touchByte(0x44, false).outcome, Outcome::Ok);
  rig.line.writes.clear();
  rig.line.reads.clear();
  EXPECT_EQ(rig.master->strongPullUpNow(), Outcome::Ok);
  EXPECT_EQ(rig.master->strongPullUpNow(), Outcome::Ok) << "already on: nothing sent";
  EXPECT_TRUE(rig.line.model.pulseRunning());
  EXPECT_EQ(rig.bus.pullUpStarts, 1);
  EXPECT_EQ(rig.master->endStrongPullUp(), Outcome::Ok);
  EXPECT_EQ(rig.master->endStrongPullUp(), Outcome::Ok) << "already off: nothing sent";
  // The byte before left data mode on, so E3h precedes the pulse command EDh. The repeated calls
  // add nothing, because the driver remembers whether the pull-up is on.
  EXPECT_EQ(rig.line.writes, (std::vector<Bytes>{{0xE3, 0xED}, {0xF1}}));
  EXPECT_TRUE(rig.line.reads.empty());
  EXPECT_EQ(rig.line.model.counters().programPulses, 0u);
}

TEST(Ds2480bBusMaster, ResetAndMatchRomInOneWrite) {
  RecordingRig rig(Ds2480bSettings{});
  rig.detected();
  Bytes bytes = {0x55, 0x28, 0xE3, 0x64, 0x12, 0x3C, 0x7A, 0x01, 0xB1};
  const Bytes sent = bytes;
  // Starts as a failure so that the check below proves the call sets it.
  Outcome outcome = Outcome::AdapterFailure;
  // The answers replace the sent bytes in place, which is why a copy is kept for the comparison.
  EXPECT_EQ(rig.master->resetAndSend(bytes, outcome), ResetResult::Presence);
  EXPECT_EQ(outcome, Outcome::Ok);
  EXPECT_EQ(bytes, sent) << "an idle bus echoes every byte";
  EXPECT_EQ(rig.line.writes, (std::vector<Bytes>{{0xC1, 0xE1, 0x55, 0x28, 0xE3, 0xE3, 0x64, 0x12,
                                                  0x3C, 0x7A, 0x01, 0xB1}}));
  // Ten answers, one for the reset and nine for the bytes, although twelve bytes are written: E1h
  // is not answered and the doubled E3h is answered once.
  EXPECT_EQ(rig.line.reads, std::vector<std::size_t>{10});
}

using SearchRig = Rig<emulator::SearchBus>;

// The ROMs go out lowest bit first and part early. At the fourth bit 28h has a 1 and 10h a 0; at
// the ninth the two 28h chips part, 31h against 02h. A search has to resolve both conflicts.
const std::vector<std::uint64_t> kThreeRoms = {0x0F0000A4C19E3128ULL, 0xA10000A4C1D70228ULL,
                                               0xEC000803B54E1710ULL};

TEST(Ds2480bBusMaster, SearchPassInOneWrite) {
  SearchRig rig(Ds2480bSettings{}, kThreeRoms);
  rig.detected();
  for (std::uint64_t rom : kThreeRoms) {
    rig.line.writes.clear();
    rig.line.reads.clear();
    const auto pass = rig.master->searchPass(0xF0, rom);
    ASSERT_TRUE(pass.has_value());
    EXPECT_EQ(pass->reset, ResetResult::Presence);
    EXPECT_EQ(pass->outcome, Outcome::Ok);
    EXPECT_EQ(pass->path, rom) << "forced to a chip that is there";
    EXPECT_EQ(rig.line.writes.size(), 1u);
    // One answer for the reset, one for the search command and 16 for the search bytes, which
    // carry two bits for each of the 64 ROM bits.
    EXPECT_EQ(rig.line.reads, std::vector<std::size_t>{18});
  }
  const auto absent = rig.master->searchPass(0xF0, 0x2200000000000022ULL);
  ASSERT_TRUE(absent.has_value());
  // Directions count only where chips disagree. Elsewhere the path follows the chips present, so a
  // ROM that is not there comes back as something else.
  EXPECT_NE(absent->path, 0x2200000000000022ULL);
  // Four passes of 16 bytes each: three for the chips that are there and one for the absent ROM.
  EXPECT_EQ(rig.line.model.counters().searchBytes, 64u);
  EXPECT_FALSE(rig.line.model.searchAcceleratorOn());
}

TEST(Ds2480bBusMaster, FullSearchFindsEveryChip) {
  SearchRig rig(Ds2480bSettings{}, kThreeRoms);
  rig.detected();
  std::set<std::uint64_t> found;
  std::uint64_t previous = 0;
  int lastDiscrepancy = 0;
  // Three chips take three passes; five is just a limit that keeps a search that does not end from
  // looping on.
  for (int pass = 0; pass < 5; ++pass) {
    const auto answer =
        rig.master->searchPass(0xF0, nextSearchDirections(previous, lastDiscrepancy));
    ASSERT_TRUE(answer.has_value());
    ASSERT_FALSE(searchPassFailed({answer->path, answer->conflicts}));
    found.insert(answer->path);
    previous = answer->path;
    // The last conflict at which the pass took 0 is where the next pass must take 1. Zero means
    // that no such place is left and the search is complete.
    lastDiscrepancy = lastZeroConflict({answer->path, answer->conflicts});
    if (lastDiscrepancy == 0) break;
  }
  EXPECT_EQ(found, std::set<std::uint64_t>(kThreeRoms.begin(), kThreeRoms.end()));

  SearchRig empty(Ds2480bSettings{}, std::vector<std::uint64_t>{});
  empty.detected();
  const auto none = empty.master->searchPass(0xF0, 0);
  ASSERT_TRUE(none.has_value());
  // A pass on an empty bus still returns a value, so the reset result has to be looked at before
  // the path.
  EXPECT_EQ(none->reset, ResetResult::NoPresence);
}

TEST(Ds2480bBusMaster, FailuresAreImmediateAndTheNextCallResyncs) {
  RecordingRig rig(Ds2480bSettings{});
  rig.detected();
  rig.line.silent = true;
  EXPECT_EQ(rig.master->touchByte(0x44, false).outcome, Outcome::AdapterFailure);
  EXPECT_EQ(rig.master->reset(), ResetResult::AdapterFailure);
  EXPECT_FALSE(rig.master->vanished());
  rig.line.silent = false;
  rig.line.writes.clear();
  // Cleared so that the single 9600 checked below comes from the resync. It goes with parameter 7
  // of the known state, which sets the adapter's end to the same rate.
  rig.line.lineRates.clear();
  EXPECT_EQ(rig.master->reset(), ResetResult::Presence);
  EXPECT_EQ(rig.line.writes, (std::vector<Bytes>{kResync, kKnownState, {0xC1}}));
  EXPECT_EQ(rig.line.lineRates, std::vector<unsigned>{9600}) << "the host's line too";
}

TEST(Ds2480bBusMaster, UnexpectedAnswersFail) {
  struct Case {
    const char* name;
    std::uint8_t garbleMask;
    std::function<bool(Ds2480bBusMaster&)> failsWith;
  };
  // The answer to a single bit carries the bit read twice, in its two lowest bits. Mask 01h makes
  // the two disagree, which no real reading can do.
  const Case cases[] = {
      {"single bit", 0x01,
       [](Ds2480bBusMaster& m) {
         return m.touchBit(true, false).outcome == Outcome::AdapterFailure;
       }},
      {"byte with pull-up", 0x01,
       [](Ds2480bBusMaster& m) {
         return m.touchByte(0x44, true).outcome == Outcome::AdapterFailure;
       }},
      {"pulse answer collected late", 0x80,
       [](Ds2480bBusMaster& m) {
         // Neither this call nor the next reads anything, so the answer garbled is the one of the
         // pulse. It comes to light when touchByte collects it, and touchByte then reports the
         // failure.
         m.strongPullUpNow();
         m.endStrongPullUp();
         return m.touchByte(0xFF, false).outcome == Outcome::AdapterFailure;
       }},
  };
  for (const Case& c : cases) {
    RecordingRig rig(Ds2480bSettings{});
    rig.detected();
    rig.line.garbleNextAnswer = 0;
    rig.line.garbleMask = c.garbleMask;
    EXPECT_TRUE(c.failsWith(*rig.master)) << c.name;
  }
}

TEST(Ds2480bBusMaster, EchoesOfTheDriversOwnBytesAreChecked) {
  const std::uint64_t rom = kThreeRoms[0];
  struct Case {
    const char* name;
    int garbled;  // index of the answer garbled
    std::uint8_t mask;
    std::function<bool(Ds2480bBusMaster&)> failed;
  };
  // Answer 0 belongs to the reset, 1 to the command and later ones to the bytes after it. The
  // first three masks turn a 0 the driver sent into a 1: F0h, for instance, becomes FFh. Nothing
  // on the bus can raise a driven 0, so the adapter must have misread the byte.
  const Case cases[] = {
      {"Match ROM command", 1, 0x02,
       [](Ds2480bBusMaster& m) {
         // Match ROM followed by the ROM of the one chip, lowest byte first. Answer 7 is that of
         // the seventh byte here, a 00h that comes back as 01h.
         Bytes bytes = {0x55, 0x28, 0x31, 0x9E, 0xC1, 0xA4, 0x00, 0x00, 0x0F};
         Outcome outcome = Outcome::Ok;
         return m.resetAndSend(bytes, outcome) == ResetResult::AdapterFailure &&
                outcome == Outcome::AdapterFailure;
       }},
      {"a ROM byte of Match ROM", 7, 0x01,
       [](Ds2480bBusMaster& m) {
         Bytes bytes = {0x55, 0x28, 0x31, 0x9E, 0xC1, 0xA4, 0x00, 0x00, 0x0F};
         Outcome outcome = Outcome::Ok;
         return m.resetAndSend(bytes, outcome) == ResetResult::AdapterFailure;
       }},
      {"Search ROM command", 1, 0x0F,
       [](Ds2480bBusMaster& m) {
         const auto pass = m.searchPass(0xF0, 0);
         return pass && pass->reset == ResetResult::AdapterFailure &&
                pass->outcome == Outcome::AdapterFailure;
       }},
      {"a search answer against its directions", 2, 0x40,  // a conflict at ROM bit 3 taking 1
       [](Ds2480bBusMaster& m) {
         // The directions are all 0 and the lone chip has a 1 at ROM bit 3, so without garbling
         // there is no conflict there. The altered answer claims one and yet shows the 1 taken,
         // although at a conflict the adapter follows the direction, 0.
         const auto pass = m.searchPass(0xF0, 0);
         return pass && pass->outcome == Outcome::AdapterFailure;
       }},
  };
  for (const Case& c : cases) {
    SearchRig rig(Ds2480bSettings{}, std::vector<std::uint64_t>{rom});
    rig.detected();
    rig.line.garbleNextAnswer = c.garbled;
    rig.line.garbleMask = c.mask;
    EXPECT_TRUE(c.failed(*rig.master)) << c.name;
    rig.line.writes.clear();
    const auto again = rig.master->searchPass(0xF0, 0);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->path, rom) << c.name << ": the next call resyncs and works";
    // The failure must be remembered, so the next pass starts with the resync.
    EXPECT_EQ(rig.line.writes.front(), kResync) << c.name;
  }

  // What the bus did to the driver's bytes is not the adapter's fault: a 1 pulled low passes.
  SearchRig pulled(Ds2480bSettings{}, std::vector<std::uint64_t>{rom});
  pulled.detected();
  pulled.line.garbleNextAnswer = 1;
  pulled.line.garbleMask = 0x10;  // F0h seen as E0h
  const auto pass = pulled.master->searchPass(0xF0, 0);
  ASSERT_TRUE(pass.has_value());
  EXPECT_EQ(pass->outcome, Outcome::Ok);
}

TEST(Ds2480bBusMaster, TouchedBytesAreTheCallersAndNotChecked) {
  RecordingRig rig(Ds2480bSettings{});
  rig.detected();
  rig.line.garbleNextAnswer = 0;
  rig.line.garbleMask = 0x01;
  const tmex::ByteAnswer answer = rig.master->touchByte(0x44, false);
  EXPECT_EQ(answer.outcome, Outcome::Ok);
  // A 0 came back as a 1, which resetAndSend would refuse. In touchByte the byte may be a read, so
  // the driver passes the answer on.
  EXPECT_EQ(answer.value, 0x45) << "whatever came back is the caller's to judge";
}

TEST(Ds2480bBusMaster, VanishedDeviceIsNotTouchedAgain) {
  RecordingRig rig(Ds2480bSettings{});
  rig.detected();
  rig.line.closed = true;
  EXPECT_EQ(rig.master->touchByte(0x44, false).outcome, Outcome::AdapterFailure);
  EXPECT_TRUE(rig.master->vanished());
  // Opening the line again changes nothing: once the device has vanished, later calls fail without
  // writing to the port.
  rig.line.closed = false;
  EXPECT_EQ(rig.master->reset(), ResetResult::AdapterFailure);
  EXPECT_EQ(rig.master->strongPullUpNow(), Outcome::AdapterFailure);
  EXPECT_TRUE(rig.line.writes.empty());
}

TEST(Ds2480bBusMaster, EndingLeavesCommandModeAndNoPulse) {
  RecordingRig pulsing(Ds2480bSettings{});
  pulsing.detected();
  pulsing.master->touchByte(0x44, true);
  pulsing.line.writes.clear();
  // Destroys the driver, whose destructor writes the closing bytes. The byte with the pull-up was
  // sent as single bits, so the adapter is already in command mode and F1h is enough.
  pulsing.master.reset();
  EXPECT_EQ(pulsing.line.writes, (std::vector<Bytes>{{0xF1}}));
  EXPECT_FALSE(pulsing.line.model.pulseRunning());

  RecordingRig data(Ds2480bSettings{});
  data.detected();
  data.master->touchByte(0xFF, false);
  data.line.writes.clear();
  data.master.reset();
  // After plain byte traffic no pulse is running, so leaving data mode is the one thing left to
  // do.
  EXPECT_EQ(data.line.writes, (std::vector<Bytes>{{0xE3}}));

  RecordingRig failed(Ds2480bSettings{});
  failed.detected();
  failed.line.silent = true;
  EXPECT_EQ(failed.master->touchByte(0x44, true).outcome, Outcome::AdapterFailure);
  ASSERT_TRUE(failed.line.model.pulseRunning()) << "the adapter armed it; no answer came";
  failed.line.writes.clear();
  failed.master.reset();
  EXPECT_EQ(failed.line.writes, (std::vector<Bytes>{{0xE3, 0xF1, 0xE3, 0xF1}}))
      << "after a failure the state is unknown: resync bytes";
  EXPECT_FALSE(failed.line.model.pulseRunning());

  RecordingRig idle(Ds2480bSettings{});
  idle.detected();
  idle.master.reset();
  // A driver that knows it is in command mode with no pulse running has nothing to undo and writes
  // nothing.
  EXPECT_TRUE(idle.line.writes.empty());
}

}  // namespace
}  // namespace qtm614::ds2480b
