/*
 * Checks the pure byte-level rules of the DS2480B dialogue by feeding literal values to the
 * protocol functions and comparing the results with literal bytes. No port or adapter takes part
 * and the tests share no state, so they can run in any order. The functions form a chain that the
 * later tests follow: commands are built, answers are decoded against them, and the two halves of
 * a search answer decide the directions of the next pass. Most tests walk a table whose rejected
 * rows matter as much as the accepted ones, since they fix which bytes must not be taken for an
 * answer.
 */
#include "platform/tmex/adapters/ds2480b/ds2480b_protocol.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace qtm614::ds2480b {
namespace {

// The builder is stored as a callable because the command functions take different parameters;
// wrapped this way they fit one table and run only in the loop.
struct CommandCase {
  const char* name;
  std::function<std::uint8_t()> build;
  std::uint8_t expected;
};

// The expected bytes show the layout. In single-bit commands bit 4 holds the value, 0x04 selects
// flexible speed and 0x02 asks for the pull-up afterwards: 0x81 + 0x10 + 0x04 + 0x02 = 0x97. A
// configuration write holds the parameter in bits 4 to 6, the value in bits 1 to 3 and a 1 in bit
// 0: slew is parameter 1, so value 3 gives 0x10 + 0x06 + 0x01 = 0x17. A read leaves bits 4 to 6 at
// zero and moves the parameter into bits 1 to 3, so baud rate, parameter 7, gives 0x0F.
TEST(Ds2480bProtocol, BuildsEveryCommandByte) {
  const Speed kStd = Speed::Standard;
  const Speed kFlex = Speed::Flexible;
  const std::vector<CommandCase> cases = {
      {"reset standard", [] { return resetCommand(Speed::Standard); }, 0xC1},
      {"reset flexible", [] { return resetCommand(Speed::Flexible); }, 0xC5},
      {"reset overdrive", [] { return resetCommand(Speed::Overdrive); }, 0xC9},
      {"bit 1 standard", [=] { return singleBitCommand(true, kStd, false); }, 0x91},
      {"bit 0 standard", [=] { return singleBitCommand(false, kStd, false); }, 0x81},
      {"bit 1 flexible", [=] { return singleBitCommand(true, kFlex, false); }, 0x95},
      {"bit 0 flexible", [=] { return singleBitCommand(false, kFlex, false); }, 0x85},
      {"bit 1 pull-up after", [=] { return singleBitCommand(true, kStd, true); }, 0x93},
      {"bit 0 pull-up after", [=] { return singleBitCommand(false, kStd, true); }, 0x83},
      {"bit 1 flexible pull-up", [=] { return singleBitCommand(true, kFlex, true); }, 0x97},
      {"accelerator on", [=] { return searchAcceleratorCommand(true, kStd); }, 0xB1},
      {"accelerator off", [=] { return searchAcceleratorCommand(false, kStd); }, 0xA1},
      {"accelerator on flexible", [=] { return searchAcceleratorCommand(true, kFlex); }, 0xB5},
      {"accelerator off flexible", [=] { return searchAcceleratorCommand(false, kFlex); }, 0xA5},
      {"pulse 5 V", [] { return pulseCommand(false, false); }, 0xED},
      {"pulse 12 V", [] { return pulseCommand(true, false); }, 0xFD},
      {"pulse 5 V after every byte", [] { return pulseCommand(false, true); }, 0xEF},
      {"write slew 1.37", [] { return configWriteCommand(Parameter::PullDownSlewRate, 3); }, 0x17},
      {"write 12 V pulse 32 us",
       [] { return configWriteCommand(Parameter::ProgramPulseDuration, 0); }, 0x21},
      {"write pull-up infinite",
       [] { return configWriteCommand(Parameter::StrongPullUpDuration, kInfiniteDuration); }, 0x3F},
      {"write write-1 low 10 us", [] { return configWriteCommand(Parameter::Write1LowTime, 2); },
       0x45},
      {"write sample offset 8 us", [] { return configWriteCommand(Parameter::SampleOffset, 5); },
       0x5B},
      {"write load 1.8 mA", [] { return configWriteCommand(Parameter::LoadSensorThreshold, 0); },
       0x61},
      {"write baud 9600", [] { return configWriteCommand(Parameter::BaudRate, 0); }, 0x71},
      {"value keeps its three bits", [] { return configWriteCommand(Parameter::BaudRate, 0x0F); },
       0x7F},
      {"read baud", [] { return configReadCommand(Parameter::BaudRate); }, 0x0F},
      {"read slew", [] { return configReadCommand(Parameter::PullDownSlewRate); }, 0x03},
      {"read pull-up", [] { return configReadCommand(Parameter::StrongPullUpDuration); }, 0x07},
  };
  for (const CommandCase& c : cases) {
    EXPECT_EQ(c.build(), c.expected) << c.name;
  }
}

// A write is confirmed by its own command with bit 0 cleared, which tells a confirmation from a
// plain echo.
TEST(Ds2480bProtocol, ConfigurationAnswers) {
  EXPECT_EQ(configWriteAnswer(0x17), 0x16);
  EXPECT_EQ(configWriteAnswer(0x3F), 0x3E);
  EXPECT_EQ(configWriteAnswer(0x71), 0x70);

  struct Case {
    std::uint8_t answer;
    std::optional<std::uint8_t> value;
  };
  // The value sits in bits 1 to 3, so 0x06 gives 3. Any other bit set makes the answer invalid;
  // 0x16 is therefore refused here although it confirms a slew write.
  const Case cases[] = {{0x00, 0},
                        {0x06, 3},
                        {0x0E, 7},
                        {0x01, std::nullopt},
                        {0x10, std::nullopt},
                        {0x80, std::nullopt},
                        {0x16, std::nullopt}};
  for (const Case& c : cases) {
    // The braces widen the byte to int so that a failure prints a number, not a character.
    EXPECT_EQ(decodeConfigReadAnswer(c.answer), c.value) << int{c.answer};
  }
}

// The low two bits give the bus state: 00 shorted, 01 presence, 10 alarming presence, 11 no
// presence. Bit 5 is the separate flag, the only difference between 0xCD and 0xED. Bits 7 and 6
// must both be 1, and the chip id in bits 2 to 4 is 011 in the accepted rows.
TEST(Ds2480bProtocol, DecodesResetAnswers) {
  struct Case {
    std::uint8_t answer;
    std::optional<ResetAnswer> decoded;
  };
  const Case cases[] = {
      {0xCD, ResetAnswer{BusState::Presence, false}},
      {0xED, ResetAnswer{BusState::Presence, true}},
      {0xCF, ResetAnswer{BusState::NoPresence, false}},
      {0xEF, ResetAnswer{BusState::NoPresence, true}},
      {0xCC, ResetAnswer{BusState::Shorted, false}},
      {0xCE, ResetAnswer{BusState::AlarmingPresence, false}},
      {0xC1, std::nullopt},  // a reset command echoed in data mode: chip id 000
      {0x8D, std::nullopt},  // bit 6 clear
      {0x4D, std::nullopt},  // bit 7 clear
      {0xDD, std::nullopt},  // chip id 111
      {0x00, std::nullopt},
      {0xFF, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeResetAnswer(c.answer), c.decoded) << int{c.answer};
  }
}

// An answer is judged against its command: the upper six bits must match, and the low two must
// agree with each other, 11 for a 1 and 00 for a 0. The command's own low bits do not count, so
// 0x93 answers both 0x91 and 0x93. Reading false after writing 1 is valid, because a device may
// hold the line low.
TEST(Ds2480bProtocol, DecodesSingleBitAnswers) {
  struct Case {
    std::uint8_t command;
    std::uint8_t answer;
    std::optional<bool> bit;
  };
  const Case cases[] = {
      {0x91, 0x93, true},         {0x91, 0x90, false}, {0x81, 0x80, false},
      {0x95, 0x97, true},         {0x93, 0x93, true},  {0x83, 0x80, false},
      {0x91, 0x91, std::nullopt},  // low bits 01
      {0x91, 0x92, std::nullopt},  // low bits 10
      {0x91, 0x97, std::nullopt},  // another speed echoed
      {0x91, 0x83, std::nullopt},  // another value echoed
      {0x91, 0x16, std::nullopt},  // a configuration answer
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeSingleBitAnswer(c.command, c.answer), c.bit)
        << int{c.command} << " " << int{c.answer};
  }
}

// The top three bits must all be 1; the rest is free. 0xED and 0xEF also decode as reset answers,
// so the byte alone does not tell which command it belongs to: the caller must know what it sent.
TEST(Ds2480bProtocol, RecognisesPulseEndAnswers) {
  for (std::uint8_t answer : {0xEC, 0xED, 0xE0, 0xFC, 0xFF}) {
    EXPECT_TRUE(isPulseEndAnswer(answer)) << int{answer};
  }
  for (std::uint8_t answer : {0xCD, 0x6C, 0xDC, 0x00, 0x93}) {
    EXPECT_FALSE(isPulseEndAnswer(answer)) << int{answer};
  }
}

// In data mode a single 0xE3 switches the adapter to command mode, so a literal one must be sent
// twice. Each occurrence is doubled on its own: two in a row become four.
TEST(Ds2480bProtocol, DoublesE3hInDataMode) {
  struct Case {
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out;
  };
  const Case cases[] = {
      {{0x00}, {0x00}},
      {{0xE3}, {0xE3, 0xE3}},
      {{0xE1}, {0xE1}},
      {{0xF1}, {0xF1}},
      {{0x55, 0xE3, 0xE3, 0x28}, {0x55, 0xE3, 0xE3, 0xE3, 0xE3, 0x28}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out;
    for (std::uint8_t b : c.in) appendDataByte(out, b);
    EXPECT_EQ(out, c.out);
  }
}

// Direction n goes to bit 2n + 1 of the 16-byte block, four directions to a byte. Direction 5
// lands on bit 11, which is bit 3 of byte 1, hence 0x08.
TEST(Ds2480bProtocol, EncodesSearchDirectionsInOddBits) {
  struct Case {
    std::uint64_t directions;
    std::size_t byte;
    std::uint8_t value;
  };
  const Case cases[] = {
      {std::uint64_t{1} << 0, 0, 0x02}, {std::uint64_t{1} << 3, 0, 0x80},
      {std::uint64_t{1} << 5, 1, 0x08}, {std::uint64_t{1} << 63, 15, 0x80},
      {0xFULL << 60, 15, 0xAA},
  };
  for (const Case& c : cases) {
    const auto bytes = encodeSearchDirections(c.directions);
    // Every other byte must stay zero, so a direction that leaks into a neighbour fails too.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      EXPECT_EQ(bytes[i], i == c.byte ? c.value : 0) << c.directions << " byte " << i;
    }
  }
  // The even bits stay clear even when all directions are 1, while 0xE3 has bits 0 and 6 set. No
  // encoded byte can therefore be mistaken for the mode switch, and the block needs no doubling.
  for (std::uint8_t b : encodeSearchDirections(~std::uint64_t{0})) {
    EXPECT_EQ(b, 0xAA);
    EXPECT_NE(b, kSwitchToCommandMode);
  }
}

// Each ROM bit takes two answer bits: the even one marks a conflict, the odd one the direction
// taken. In byte 1, 0x0C sets bits 2 and 3, the pair of ROM bit 4 + 1 = 5.
TEST(Ds2480bProtocol, DecodesSearchAnswers) {
  std::array<std::uint8_t, 16> bytes{};
  bytes[0] = 0x01;   // bit 0: conflict, took 0
  bytes[1] = 0x0C;   // bit 5: conflict, took 1
  bytes[15] = 0x80;  // bit 63: took 1
  const SearchAnswer decoded = decodeSearchAnswer(bytes);
  EXPECT_EQ(decoded.discrepancies, (std::uint64_t{1} << 0) | (std::uint64_t{1} << 5));
  EXPECT_EQ(decoded.path, (std::uint64_t{1} << 5) | (std::uint64_t{1} << 63));

  // Encoded directions read back as an answer must return the same path with no conflicts, which
  // holds the two bit layouts together.
  for (std::uint64_t rom : {0x0ULL, 0x28616412'3C7A01B1ULL, ~0x0ULL, 0x8000000000000001ULL}) {
    const auto encoded = encodeSearchDirections(rom);
    const SearchAnswer back = decodeSearchAnswer(encoded);
    EXPECT_EQ(back.path, rom);
    EXPECT_EQ(back.discrepancies, 0u);
  }
}

TEST(Ds2480bProtocol, SearchBookkeeping) {
  const std::uint64_t top = std::uint64_t{1} << 63;
  // The pair is path, then discrepancies. A pass fails only when the last ROM bit is set in both;
  // either one alone is an ordinary result.
  EXPECT_TRUE(searchPassFailed({top, top}));
  EXPECT_FALSE(searchPassFailed({top, 0}));
  EXPECT_FALSE(searchPassFailed({0, top}));

  struct Directions {
    std::uint64_t previous;
    int lastDiscrepancy;
    std::uint64_t expected;
  };
  // The position counts from 1, and 0 means no conflict is left, so the directions start again
  // from zero. Otherwise the bits below the position are kept, its own bit becomes 1 and those
  // above are cleared: 0xFF at 4 keeps bits 0 to 2 and sets bit 3, giving 0xF. Position 64 is the
  // edge case, since shifting a 64-bit value by 64 is undefined.
  const Directions directions[] = {
      {0xFFFF, 0, 0x0},    {0xFF, 4, 0xF},     {0b0101, 3, 0b0101}, {0b0001, 3, 0b0101},
      {0b1111, 1, 0b0001}, {~0ULL, 64, ~0ULL}, {0x0, 64, top},
  };
  for (const Directions& d : directions) {
    EXPECT_EQ(nextSearchDirections(d.previous, d.lastDiscrepancy), d.expected)
        << d.previous << " at " << d.lastDiscrepancy;
  }

  struct Conflict {
    SearchAnswer answer;
    int expected;
  };
  // The result is the highest conflict where 0 was taken, counted from 1 as nextSearchDirections
  // expects. In the first row bit 10 took 1 and is passed over, so bit 3 gives 4.
  const Conflict conflicts[] = {
      {{std::uint64_t{1} << 10, (std::uint64_t{1} << 3) | (std::uint64_t{1} << 10)}, 4},
      {{0, std::uint64_t{1} << 10}, 11},
      {{0, 0}, 0},
      {{top, top}, 0},  // nobody answered: no choice was made
  };
  for (const Conflict& c : conflicts) {
    EXPECT_EQ(lastZeroConflict(c.answer), c.expected);
  }
}

TEST(Ds2480bProtocol, KnownStateAndDetection) {
  using Commands = std::array<std::uint8_t, kKnownStateLength>;
  using Answers = std::array<std::uint8_t, kKnownStateAnswerCount>;
  // Accelerator off at standard speed, slew, write-1 low, sample offset, pull-up, 9600 baud, read.
  EXPECT_EQ(knownStateCommands(), (Commands{0xA1, 0x17, 0x45, 0x5B, 0x3F, 0x71, 0x0F}));
  // Seven commands bring six answers, because the accelerator command 0xA1 is not answered. The
  // last, 0x00, is the baud rate read back as value 0.
  EXPECT_EQ(knownStateAnswers(), (Answers{0x16, 0x44, 0x5A, 0x3E, 0x70, 0x00}));

  using Detection = std::array<std::uint8_t, kDetectionLength>;
  // Detection adds a single 1 bit at the chosen speed; the speed changes only this last byte.
  EXPECT_EQ(detectionCommands(Speed::Standard),
            (Detection{0xA1, 0x17, 0x45, 0x5B, 0x3F, 0x71, 0x0F, 0x91}));
  EXPECT_EQ(detectionCommands(Speed::Flexible),
            (Detection{0xA1, 0x17, 0x45, 0x5B, 0x3F, 0x71, 0x0F, 0x95}));

  using Bytes = std::array<std::uint8_t, kDetectionAnswerCount>;
  struct Case {
    const char* name;
    Bytes answers;
    bool accepted;
  };
  // The first six answers must match exactly, but the bit may read 0 or 1, so a shorted bus does
  // not hide the adapter. 0x02 is a well-formed read answer, yet it carries value 1 instead of 0
  // and is refused.
  const Case cases[] = {
      {"idle bus", {0x16, 0x44, 0x5A, 0x3E, 0x70, 0x00, 0x93}, true},
      {"shorted bus reads 0", {0x16, 0x44, 0x5A, 0x3E, 0x70, 0x00, 0x90}, true},
      {"echoed in data mode", {0x17, 0x45, 0x5B, 0x3F, 0x71, 0x0F, 0x91}, false},
      {"baud rate not 9600", {0x16, 0x44, 0x5A, 0x3E, 0x70, 0x02, 0x93}, false},
      {"one write not confirmed", {0x16, 0x44, 0x58, 0x3E, 0x70, 0x00, 0x93}, false},
      {"baud write not confirmed", {0x16, 0x44, 0x5A, 0x3E, 0x72, 0x00, 0x93}, false},
      {"bit answer malformed", {0x16, 0x44, 0x5A, 0x3E, 0x70, 0x00, 0x92}, false},
      {"shifted by one", {0xCD, 0x16, 0x44, 0x5A, 0x3E, 0x70, 0x00}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detectionAnswered(Speed::Standard, c.answers), c.accepted) << c.name;
  }
  // The bit answer must carry the speed that was sent: 0x97 fits the flexible command 0x95, and
  // 0x93 does not.
  EXPECT_TRUE(detectionAnswered(Speed::Flexible, Bytes{0x16, 0x44, 0x5A, 0x3E, 0x70, 0x00, 0x97}));
  EXPECT_FALSE(detectionAnswered(Speed::Flexible, Bytes{0x16, 0x44, 0x5A, 0x3E, 0x70, 0x00, 0x93}));
}

TEST(Ds2480bProtocol, TimingByteSettlingDoublesUpToALimit) {
  // The wait is 4 ms doubled per attempt, reaching the limit at attempt 4. The large attempts
  // matter because shifting an int by its width or more is undefined, so the limit has to hold
  // before any such shift.
  const std::pair<int, int> cases[] = {{0, 4},   {1, 8},   {2, 16},
                                       {3, 32},  {4, 64},  {5, 64},
                                       {31, 64}, {32, 64}, {std::numeric_limits<int>::max(), 64}};
  for (const auto& [attempt, ms] : cases) {
    EXPECT_EQ(timingByteSettling(attempt), std::chrono::milliseconds(ms)) << "try " << attempt;
  }
}

// Devices can only pull the line low, so an echo may lose 1 bits but never gain one: 0x55 read as
// 0x57 has gained bit 1.
TEST(Ds2480bProtocol, EchoesTheBusCanGive) {
  struct Case {
    std::uint8_t sent;
    std::uint8_t seen;
    bool possible;
  };
  const Case cases[] = {
      {0x55, 0x55, true},   // Match ROM as written
      {0xF0, 0xF0, true},   // Search ROM as written
      {0xF0, 0x00, true},   // a shorted bus pulls every bit low
      {0xF0, 0xB0, true},   // one 1 bit pulled low
      {0xF0, 0xFF, false},  // 1 bits where 0 was written: not from the bus
      {0x55, 0x57, false}, {0x00, 0x01, false}, {0xFF, 0x00, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(echoPossible(c.sent, c.seen), c.possible) << int{c.sent} << " / " << int{c.seen};
  }
}

TEST(Ds2480bProtocol, SearchAnswersTheAdapterCanGive) {
  const std::uint64_t all = ~std::uint64_t{0};
  const std::uint64_t rom = 0x28616412'3C7A01B1ULL;
  struct Case {
    const char* name;
    std::uint64_t directions;
    SearchAnswer answer;  // path, discrepancies
    bool possible;
  };
  // Without a conflict the path may differ from the directions, as the chip alone decides. At a
  // conflict it must follow them, unless path and conflict are both 1 where 0 was asked: then
  // nobody answered, and every later bit must be 1 in both. In the fourth row bits 2 and 3 are
  // real conflicts taken as 0, and the silence starts at bit 4.
  const Case cases[] = {
      {"one chip, no conflict", 0, {rom, 0}, true},
      {"conflicts follow the directions", 0b1010, {0b1010, 0b1111}, true},
      {"conflict against its direction", 0b1010, {0b1000, 0b1111}, false},
      {"nobody from bit 4 on", 0b0011, {0b0011 | (all << 4), all << 2}, true},
      {"an empty bus", 0, {all, all}, true},
      {"an empty bus, forced", rom, {all, all}, true},
      {"a shorted bus takes every direction", rom, {rom, all}, true},
      {"nobody, then an answer again", 0, {all & ~(std::uint64_t{1} << 40), all}, false},
      {"every bit 1 where 0 was asked, conflicts cleared later",
       0,
       {all, all & ~(std::uint64_t{1} << 63)},
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(searchAnswerPossible(c.directions, c.answer), c.possible) << c.name;
  }
}

}  // namespace
}  // namespace qtm614::ds2480b
