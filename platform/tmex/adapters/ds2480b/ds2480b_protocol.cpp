/*
 * Turns bus operations into DS2480B command bytes and checks the bytes that come back. The
 * functions keep no state: the bus master holds the mode and the pulse, and passes in the command
 * or directions an answer belongs to. Decoders give nullopt for a byte that does not fit, which
 * the bus master treats as lost sync. The known-state sequence is the base of both resync and
 * detection, so its commands and expected answers must change together. The search functions at
 * the end pack and unpack the accelerator's 16 bytes and choose the next path.
 */
#include "platform/tmex/adapters/ds2480b/ds2480b_protocol.h"

#include <algorithm>
#include <bit>

#include "platform/tmex/adapters/ds2480b/ds2480b_command_layout.h"

namespace qtm614::ds2480b {
namespace {

using namespace layout;

std::uint8_t speedBits(Speed speed) {
  return static_cast<std::uint8_t>((static_cast<unsigned>(speed) & kSpeedMask) << kSpeedShift);
}

std::uint8_t flag(bool on, std::uint8_t mask) { return on ? mask : std::uint8_t{0}; }

}  // namespace

std::uint8_t resetCommand(Speed speed) { return busCommand(Function::Reset) | speedBits(speed); }

std::uint8_t singleBitCommand(bool value, Speed speed, bool strongPullUpAfter) {
  return busCommand(Function::SingleBit) | flag(value, kFlag) | speedBits(speed) |
         flag(strongPullUpAfter, kPullUpAfter);
}

std::uint8_t searchAcceleratorCommand(bool on, Speed speed) {
  return busCommand(Function::SearchAccelerator) | flag(on, kFlag) | speedBits(speed);
}

// Without flags this is 0xED; program12V makes it 0xFD and armAfterEveryByte 0xEF.
std::uint8_t pulseCommand(bool program12V, bool armAfterEveryByte) {
  return kPulseCommand | flag(program12V, kFlag) | flag(armAfterEveryByte, kPullUpAfter);
}

// Parameter code 1 with value 3 gives 0x17, which the adapter confirms with 0x16. Larger values
// are cut to three bits, not refused.
std::uint8_t configWriteCommand(Parameter parameter, std::uint8_t value) {
  return static_cast<std::uint8_t>(
      ((static_cast<unsigned>(parameter) & kFieldMask) << kParameterShift) |
      ((value & kFieldMask) << kValueShift) | kCommandMarker);
}

std::uint8_t configReadCommand(Parameter parameter) {
  return static_cast<std::uint8_t>(
      ((static_cast<unsigned>(parameter) & kFieldMask) << kValueShift) | kCommandMarker);
}

std::uint8_t configWriteAnswer(std::uint8_t command) {
  return static_cast<std::uint8_t>(command & ~kCommandMarker);
}

// Only bits 3-1 may be set: 0x0A decodes to 5, while 0x0B is refused because bit 0 is set.
std::optional<std::uint8_t> decodeConfigReadAnswer(std::uint8_t answer) {
  if ((answer & ~(kFieldMask << kValueShift)) != 0) return std::nullopt;
  return static_cast<std::uint8_t>((answer >> kValueShift) & kFieldMask);
}

// 0xCD means presence without the 12 V supply, 0xED presence with it.
std::optional<ResetAnswer> decodeResetAnswer(std::uint8_t answer) {
  if ((answer & kResetAnswerMask) != kResetAnswerBase) return std::nullopt;
  // In the order of layout::ResetStatus.
  static constexpr BusState kStates[4] = {BusState::Shorted, BusState::Presence,
                                          BusState::AlarmingPresence, BusState::NoPresence};
  return ResetAnswer{kStates[answer & kResetStatusMask], (answer & kProgramVoltage) != 0};
}

// The command must be the one that was sent, since its upper six bits are compared. For 0x91,
// answer 0x93 reads 1 and 0x90 reads 0; 0x91 itself is refused because its two low bits disagree.
std::optional<bool> decodeSingleBitAnswer(std::uint8_t command, std::uint8_t answer) {
  if ((answer & kEchoedCommandBits) != (command & kEchoedCommandBits)) return std::nullopt;
  switch (answer & kBitRead) {
    case kBitRead:
      return true;
    case 0:
      return false;
    default:
      return std::nullopt;
  }
}

bool isPulseEndAnswer(std::uint8_t answer) { return (answer & kPulseEndBits) == kPulseEndBits; }

// The infinite duration keeps a strong pull-up running until the bus master sends the pulse
// terminator.
std::array<std::uint8_t, kConfigurationLength> configurationCommands() {
  return {configWriteCommand(Parameter::PullDownSlewRate, 3),
          configWriteCommand(Parameter::Write1LowTime, 2),
          configWriteCommand(Parameter::SampleOffset, 5),
          configWriteCommand(Parameter::StrongPullUpDuration, kInfiniteDuration)};
}

std::array<std::uint8_t, kKnownStateLength> knownStateCommands() {
  std::array<std::uint8_t, kKnownStateLength> commands{};
  commands[0] = searchAcceleratorCommand(false, Speed::Standard);
  const auto configuration = configurationCommands();
  std::copy(configuration.begin(), configuration.end(), commands.begin() + 1);
  commands[kConfigurationLength + 1] = configWriteCommand(Parameter::BaudRate, kBaud9600);
  commands[kConfigurationLength + 2] = configReadCommand(Parameter::BaudRate);
  return commands;
}

// The bus master compares these byte for byte, so they must keep the order of knownStateCommands.
std::array<std::uint8_t, kKnownStateAnswerCount> knownStateAnswers() {
  std::array<std::uint8_t, kKnownStateAnswerCount> answers{};
  const auto commands = knownStateCommands();
  // The accelerator command is not answered; each write is, and the read answers the value.
  for (std::size_t i = 0; i + 1 < kKnownStateAnswerCount; ++i) {
    // The index is shifted by one to pass over the unanswered accelerator command at the front.
    answers[i] = configWriteAnswer(commands[i + 1]);
  }
  answers[kKnownStateAnswerCount - 1] = static_cast<std::uint8_t>(kBaud9600 << 1);
  return answers;
}

std::array<std::uint8_t, kDetectionLength> detectionCommands(Speed speed) {
  std::array<std::uint8_t, kDetectionLength> commands{};
  const auto known = knownStateCommands();
  std::copy(known.begin(), known.end(), commands.begin());
  // One write-1 slot in the caller's speed comes last, so that detection also exercises the bus
  // side.
  commands[kKnownStateLength] = singleBitCommand(true, speed, false);
  return commands;
}

// Doubles the wait with each try: 4 ms for attempt 0, 32 ms for attempt 3. The clamp holds it at
// 64 ms and keeps the shift in range.
std::chrono::milliseconds timingByteSettling(int attempt) {
  constexpr std::chrono::milliseconds kFirst{4};
  constexpr int kLastDoubling = 4;  // 64 ms
  return kFirst * (1 << std::clamp(attempt, 0, kLastDoubling));
}

bool detectionAnswered(Speed speed, std::span<const std::uint8_t, kDetectionAnswerCount> answers) {
  const auto expected = knownStateAnswers();
  if (!std::equal(expected.begin(), expected.end(), answers.begin())) return false;
  // The value read does not matter here; a well-formed answer to the bit is enough.
  return decodeSingleBitAnswer(singleBitCommand(true, speed, false), answers.back()).has_value();
}

// A device can pull a 1 low but cannot raise a 0: after sending 0x33, seeing 0x31 is possible and
// 0x73 is not.
bool echoPossible(std::uint8_t sent, std::uint8_t seen) { return (seen & ~sent & 0xFFu) == 0; }

std::array<std::uint8_t, 16> encodeSearchDirections(std::uint64_t directions) {
  std::array<std::uint8_t, 16> bytes{};
  for (unsigned n = 0; n < 64; ++n) {
    if ((directions >> n) & 1u) {
      // Each ROM bit takes two bits, lowest first, with the direction in the upper one. Bit 5
      // lands in byte 1 as 0x08.
      bytes[n / 4] = static_cast<std::uint8_t>(bytes[n / 4] | (1u << (2 * (n % 4) + 1)));
    }
  }
  return bytes;
}

// The lower bit of each pair is the discrepancy and the upper one the path taken: 0x0C in byte 1
// sets ROM bit 5 in both.
SearchAnswer decodeSearchAnswer(std::span<const std::uint8_t, 16> answer) {
  SearchAnswer decoded;
  for (unsigned n = 0; n < 64; ++n) {
    const unsigned byte = answer[n / 4];
    const unsigned shift = 2 * (n % 4);
    decoded.discrepancies |= static_cast<std::uint64_t>((byte >> shift) & 1u) << n;
    decoded.path |= static_cast<std::uint64_t>((byte >> (shift + 1)) & 1u) << n;
  }
  return decoded;
}

// When nobody answers, the remaining bits read 1, 1, so the last pair alone shows that the pass
// lost its devices.
bool searchPassFailed(const SearchAnswer& answer) {
  return ((answer.path >> 63) & 1u) != 0 && ((answer.discrepancies >> 63) & 1u) != 0;
}

bool searchAnswerPossible(std::uint64_t directions, const SearchAnswer& answer) {
  // Leaving the directions is normal where there was no discrepancy, because all devices then
  // share that bit. Only departures at a discrepancy need explaining.
  const std::uint64_t strayed = answer.discrepancies & (answer.path ^ directions);
  // This return also keeps countr_zero from giving 64, which would make the shift below undefined.
  if (strayed == 0) return true;
  // The lowest bit where the path left the directions at a discrepancy must be one nobody
  // answered: the adapter wrote 1 where 0 was asked, and from there on every bit reads 1, 1.
  const unsigned first = static_cast<unsigned>(std::countr_zero(strayed));
  const std::uint64_t from = ~std::uint64_t{0} << first;
  const std::uint64_t nobody = answer.discrepancies & answer.path;
  return (directions >> first & 1u) == 0 && (nobody & from) == from;
}

// lastDiscrepancy counts from 1. ROM 0x25 with 4 gives 0x0D: bits 0-2 are kept, bit 3 takes the 1
// branch and higher bits restart at 0. Zero or less starts from the all-zero path; above 64
// repeats the previous ROM.
std::uint64_t nextSearchDirections(std::uint64_t previousRom, int lastDiscrepancy) {
  if (lastDiscrepancy <= 0) return 0;
  if (lastDiscrepancy > 64) return previousRom;
  const unsigned at = static_cast<unsigned>(lastDiscrepancy - 1);
  const std::uint64_t below = (std::uint64_t{1} << at) - 1;
  return (previousRom & below) | (std::uint64_t{1} << at);
}

// Finds the highest discrepancy where the 0 branch was taken, so its 1 branch is still to be
// explored. The result counts from 1, as nextSearchDirections expects; 0 means no such branch
// remains.
int lastZeroConflict(const SearchAnswer& answer) {
  const std::uint64_t zeroConflicts = answer.discrepancies & ~answer.path;
  for (int n = 63; n >= 0; --n) {
    if ((zeroConflicts >> n) & 1u) return n + 1;
  }
  return 0;
}

}  // namespace qtm614::ds2480b
