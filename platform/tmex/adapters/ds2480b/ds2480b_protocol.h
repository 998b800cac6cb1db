#pragma once
// The bytes a DS2480B line driver understands and the answers it gives. Pure functions: nothing
// here does I/O, so every command and every answer can be checked from tables.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace qtm614::ds2480b {

// Mode switches and the pulse terminator; none of them is answered.
inline constexpr std::uint8_t kSwitchToDataMode = 0xE1;
inline constexpr std::uint8_t kSwitchToCommandMode = 0xE3;
inline constexpr std::uint8_t kTerminatePulse = 0xF1;

// 1-Wire timing selected in every bus command.
enum class Speed : std::uint8_t { Standard = 0, Flexible = 1, Overdrive = 2 };

// Configuration parameters, by their 3-bit code.
enum class Parameter : std::uint8_t {
  PullDownSlewRate = 1,
  ProgramPulseDuration = 2,
  StrongPullUpDuration = 3,
  Write1LowTime = 4,
  SampleOffset = 5,
  LoadSensorThreshold = 6,
  BaudRate = 7,
};

// The strong pull-up duration code that makes a pulse last until it is terminated.
inline constexpr std::uint8_t kInfiniteDuration = 7;
// The baud rate code of 9600 baud, the rate after power-up and the one this driver runs at.
inline constexpr std::uint8_t kBaud9600 = 0;
inline constexpr unsigned kLineRate = 9600;

std::uint8_t resetCommand(Speed speed);
// One time slot writing value (a 1 slot also reads); strongPullUpAfter starts the strong pull-up
// as soon as the slot ends.
std::uint8_t singleBitCommand(bool value, Speed speed, bool strongPullUpAfter);
std::uint8_t searchAcceleratorCommand(bool on, Speed speed);
// A 5 V strong pull-up pulse (program12V false) or a 12 V programming pulse. armAfterEveryByte
// makes the adapter pulse after every data byte from then on.
std::uint8_t pulseCommand(bool program12V, bool armAfterEveryByte);
std::uint8_t configWriteCommand(Parameter parameter, std::uint8_t value);
std::uint8_t configReadCommand(Parameter parameter);

// What a configuration write is answered with.
std::uint8_t configWriteAnswer(std::uint8_t command);
// The value a configuration read answered, or nothing when the answer has the wrong shape.
std::optional<std::uint8_t> decodeConfigReadAnswer(std::uint8_t answer);

enum class BusState : std::uint8_t { Shorted, Presence, AlarmingPresence, NoPresence };

struct ResetAnswer {
  BusState bus = BusState::NoPresence;
  bool programVoltageAvailable = false;
  friend bool operator==(const ResetAnswer&, const ResetAnswer&) = default;
};

// Only answers that name the DS2480B chip id are accepted: anything else means the adapter is not
// in command mode (a data byte echoed) or is not a DS2480B.
std::optional<ResetAnswer> decodeResetAnswer(std::uint8_t answer);

// The bit read in a single-bit slot, or nothing when the answer does not echo the command.
std::optional<bool> decodeSingleBitAnswer(std::uint8_t command, std::uint8_t answer);

// The answer that comes when a strong pull-up ends.
bool isPulseEndAnswer(std::uint8_t answer);

// The configuration this driver runs with: slew rate 1.37 V/us, write-1 low time 10 us, sample
// offset 8 us, strong pull-up until terminated. Each write is answered.
inline constexpr std::size_t kConfigurationLength = 4;
std::array<std::uint8_t, kConfigurationLength> configurationCommands();

// The state this driver keeps the adapter in, sent in one write once it is in command mode with
// no pulse running (after detection's timing byte, and after every resync): the search
// accelerator off at standard speed, the configuration, 9600 baud written and read back. No bus
// activity. Every byte but the first is answered, each with exactly one right answer, so nothing
// another program left behind (a parameter, the accelerator, a baud rate) survives unnoticed.
inline constexpr std::size_t kKnownStateLength = kConfigurationLength + 3;
inline constexpr std::size_t kKnownStateAnswerCount = kKnownStateLength - 1;
std::array<std::uint8_t, kKnownStateLength> knownStateCommands();
std::array<std::uint8_t, kKnownStateAnswerCount> knownStateAnswers();

// Detection after the timing byte: the known state and one single-bit slot at the driver's speed.
// Sent in one write.
inline constexpr std::size_t kDetectionLength = kKnownStateLength + 1;
inline constexpr std::size_t kDetectionAnswerCount = kKnownStateAnswerCount + 1;
std::array<std::uint8_t, kDetectionLength> detectionCommands(Speed speed);
// True when every answer is the one a DS2480B at 9600 baud gives; the slot may read either value
// (a shorted bus reads 0 and is reported by the reset that follows).
bool detectionAnswered(Speed speed, std::span<const std::uint8_t, kDetectionAnswerCount> answers);
// How long detection lets the timing byte settle on try `attempt` (0 the first): 4 ms, doubled
// on each later try up to 64 ms, however many tries are configured.
std::chrono::milliseconds timingByteSettling(int attempt);

// A bus only ever pulls bits low: the byte seen while a byte is written may lack some of its 1
// bits (a short, a chip driving the line) but never has a 1 where a 0 was written. An echo that
// does is not from the bus at all.
bool echoPossible(std::uint8_t sent, std::uint8_t seen);

// Appends one byte meant for the bus while in data mode; E3h is sent twice so that the adapter
// does not take it for a switch to command mode.
template <typename Container>
void appendDataByte(Container& out, std::uint8_t byte) {
  out.push_back(byte);
  if (byte == kSwitchToCommandMode) out.push_back(byte);
}

// The search accelerator's 16 data bytes for one pass: bit 2n+1 carries the direction for ROM bit
// n. directions holds ROM bit n in its bit n.
std::array<std::uint8_t, 16> encodeSearchDirections(std::uint64_t directions);

struct SearchAnswer {
  std::uint64_t path = 0;           // bit n: the direction taken at ROM bit n
  std::uint64_t discrepancies = 0;  // bit n: a conflict, or no device answered
  friend bool operator==(const SearchAnswer&, const SearchAnswer&) = default;
};

SearchAnswer decodeSearchAnswer(std::span<const std::uint8_t, 16> answer);

// A pass failed when no device answered its last bit.
bool searchPassFailed(const SearchAnswer& answer);

// False when the answer cannot come from a pass given `directions`: where a discrepancy is
// reported the adapter writes the direction it was given, except where no device answered (both
// reads 1); there it writes 1, and every later bit then reads as no answer too.
bool searchAnswerPossible(std::uint64_t directions, const SearchAnswer& answer);

// The directions of the next pass of a full search: the previous ROM below lastDiscrepancy, 1 at
// it, 0 above it. lastDiscrepancy counts ROM bits from 1; 0 means no discrepancy yet.
std::uint64_t nextSearchDirections(std::uint64_t previousRom, int lastDiscrepancy);

// The highest ROM bit (from 1) where a conflict was resolved by taking 0; 0 when there was none.
int lastZeroConflict(const SearchAnswer& answer);

}  // namespace qtm614::ds2480b
