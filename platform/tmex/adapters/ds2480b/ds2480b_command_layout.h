#pragma once
// Where each field sits in a DS2480B command byte and in its answer. The driver builds and reads
// bytes by this table and the emulator of the adapter takes them apart by it, so the two cannot
// come to disagree about the encoding.

#include <cstdint>

namespace qtm614::ds2480b::layout {

// In command mode only a byte with bit 0 set is a command; with bit 7 clear it is a configuration
// command, with bit 7 set a bus command.
inline constexpr std::uint8_t kCommandMarker = 0x01;
inline constexpr std::uint8_t kBusCommand = 0x80;

// Bus commands: the function in bits 6-5, a flag in bit 4 (the bit written, the accelerator on,
// the 12 V pulse), the speed in bits 3-2 (both set in a pulse command), bit 1 the strong pull-up
// after a single bit or after every byte.
enum class Function : std::uint8_t { SingleBit = 0, SearchAccelerator = 1, Reset = 2, Pulse = 3 };
inline constexpr unsigned kFunctionShift = 5;
inline constexpr std::uint8_t kFunctionMask = 0x03;  // after the shift
inline constexpr std::uint8_t kFlag = 0x10;
inline constexpr unsigned kSpeedShift = 2;
inline constexpr std::uint8_t kSpeedMask = 0x03;  // after the shift
inline constexpr std::uint8_t kPulseSpeedBits = 0x0C;
inline constexpr std::uint8_t kPullUpAfter = 0x02;

constexpr std::uint8_t busCommand(Function function) {
  return static_cast<std::uint8_t>(
      kBusCommand | (static_cast<unsigned>(function) << kFunctionShift) | kCommandMarker);
}
constexpr Function functionOf(std::uint8_t command) {
  return static_cast<Function>((command >> kFunctionShift) & kFunctionMask);
}
constexpr unsigned speedOf(std::uint8_t command) { return (command >> kSpeedShift) & kSpeedMask; }

// Configuration commands: the parameter in bits 6-4 and its value in bits 3-1; parameter 000 reads
// the parameter whose code stands in bits 3-1. A write is answered with its command without bit
// 0, a read with the value in bits 3-1.
inline constexpr unsigned kParameterShift = 4;
inline constexpr unsigned kValueShift = 1;
inline constexpr std::uint8_t kFieldMask = 0x07;  // a parameter or a value, after the shift

// The answer to a single bit: the command's bits 7-2, and bits 1-0 both the bit read.
inline constexpr std::uint8_t kEchoedCommandBits = 0xFC;
inline constexpr std::uint8_t kBitRead = 0x03;

// Reset answers: bits 7-6 set and the DS2480B's chip id 011 in bits 4-2, bit 5 the 12 V supply
// present, bits 1-0 the bus state (the order of ResetStatus).
inline constexpr std::uint8_t kResetAnswerMask = 0xDC;
inline constexpr std::uint8_t kResetAnswerBase = 0xCC;
inline constexpr std::uint8_t kProgramVoltage = 0x20;
inline constexpr std::uint8_t kResetStatusMask = 0x03;
enum class ResetStatus : std::uint8_t { Shorted = 0, Presence = 1, AlarmingPresence = 2, None = 3 };

// The pulse command (flag and bit 1 clear: a 5 V pulse, now only). The other bytes of function 3
// are the mode switches and the pulse terminator.
inline constexpr std::uint8_t kPulseCommand = busCommand(Function::Pulse) | kPulseSpeedBits;
// A pulse that ends is answered with its command's bits 7-2; a strong pull-up begun by a single
// bit, with a 5 V pulse command's. Every such answer has bits 7-5 set.
inline constexpr std::uint8_t kPulseEndBits = 0xE0;
inline constexpr std::uint8_t kPullUpAfterBitAnswer = kPulseCommand & kEchoedCommandBits;

}  // namespace qtm614::ds2480b::layout
