#pragma once
// The program's reading of one chip through the entry points, step by step: TMRom, TMStrongAccess,
// Convert T (44h) with the strong pull-up, the conversion wait, the pull-up off, TMRom, TMAccess,
// Read Scratchpad (BEh) and its nine bytes, and the CRC over them.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/tmex/rom_id.h"

namespace qtm614::testing {

enum class PullUp {
  SetAfterConvert,     // TMOneWireLevel after the 44h byte, as the program does it
  ArmedBeforeConvert,  // armed before the byte (prime 2), so that it starts as the byte ends
};

enum class AfterFailure { Stop, GoOn };

struct ReadingOptions {
  PullUp pullUp = PullUp::SetAfterConvert;
  // Lets the conversion time pass, on whichever clock the caller runs; nothing when empty.
  std::function<void()> conversionWait;
  // Stop: no call after the first failing step, as the program does. GoOn: every call is made.
  AfterFailure afterFailure = AfterFailure::Stop;
};

// Each step's answer; empty for a step not taken.
struct ReadingAnswers {
  std::optional<std::int16_t> firstRom;
  std::optional<std::int16_t> strongAccess;
  std::optional<std::int16_t> convert;
  std::optional<std::int16_t> pullUp;  // set after the byte or armed before it
  std::optional<std::int16_t> release;
  std::optional<std::int16_t> secondRom;
  std::optional<std::int16_t> access;
  std::optional<std::int16_t> readCommand;
  std::array<std::optional<std::int16_t>, 9> scratchpad;
};

struct ReadingRecord {
  ReadingAnswers answers;
  // The first failing step ("TMRom", "TMStrongAccess", "TMOneWireLevel arm", "TMTouchByte 44",
  // "TMOneWireLevel on", "TMOneWireLevel off", "TMAccess", "TMTouchByte BE", "TMTouchByte FF",
  // "CRC"); empty when every step went through.
  std::string failedAt;
  std::int16_t failedAnswer = 0;  // that step's answer (0 for the CRC)
  // The nine bytes read (0 where none came).
  std::array<std::uint8_t, 9> scratchpad{};

  bool ok() const { return failedAt.empty(); }
};

// A step fails on a negative answer, an addressing call also on 0 (no chip), a command byte also
// on FFh (the bus shorted), and the CRC when it does not fit the eight bytes before it.
ReadingRecord readChip(std::int32_t session, tmex::RomId rom, const ReadingOptions& options);

}  // namespace qtm614::testing
