#include "platform/tmex/temperature_round.h"

#include "platform/clock/clock.h"
#include "platform/tmex/chip_commands.h"
#include "platform/tmex/crc8.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/session_table.h"
#include "platform/tmex/tmex_api.h"

namespace qtm614::tmex {
namespace {

constexpr std::uint8_t kDs18b20 = 0x28;
constexpr std::uint8_t kDs18s20 = 0x10;

// How a step of the round ended, from the answers the driver and the entry points share: 1 done,
// 0 nobody answered, 255 the bus held low, negative an error.
ChipStatus statusOf(std::int16_t answer) {
  if (answer == 0) return ChipStatus::Absent;
  if (answer == kTouchShorted) return ChipStatus::Short;
  return ChipStatus::Adapter;
}

void fail(ChipReading& reading, std::int16_t answer, bool duringConversion) {
  reading.status = statusOf(answer);
  reading.duringConversion = duringConversion;
  reading.code = answer < 0 ? answer : std::int16_t{0};
}

bool stopRequested(const RoundOptions& options) {
  return options.stopRequested && options.stopRequested();
}

// The vendor's library keeps its state in the caller's buffer (5120 bytes in its examples).
std::uint8_t* stateBuffer() {
  static std::array<std::uint8_t, 15362> state{};
  return state.data();
}

// The conversion wait, in naps, so that a stop is seen soon (a wait may be 65 s). False when a
// stop came.
bool waitForConversion(std::uint32_t ms, const RoundOptions& options) {
  constexpr std::uint32_t kNapMs = 100;
  while (ms > 0) {
    if (stopRequested(options)) return false;
    const std::uint32_t nap = ms < kNapMs ? ms : kNapMs;
    sleepMs(nap);
    ms -= nap;
  }
  return true;
}

std::int16_t loadRom(std::int32_t session, RomId rom) {
  std::array<std::int16_t, 10> buffer{};
  for (int k = 0; k < 8; ++k) buffer[static_cast<std::size_t>(k)] = romByte(rom, k);
  return TMRom(session, stateBuffer(), buffer.data());
}

// Addresses the chip through the entry points: 1, 0 absent, or an error.
std::int16_t address(std::int32_t session, RomId rom) {
  const std::int16_t r = loadRom(session, rom);
  if (r < 0) return r;
  return TMAccess(session, stateBuffer());
}

// Convert T to one chip through the entry points, with the pull-up armed to follow the byte where
// the adapter can, and the wait. 1 or the failing answer.
constexpr std::int16_t kStopped = 1000;  // a stop came during the wait

std::int16_t convertOne(std::int32_t session, RomId rom, const RoundOptions& options, bool& armed) {
  std::int16_t r = address(session, rom);
  if (r != 1) return r;
  armed = TMOneWireLevel(session, kLevelOperationSet, kLevelStrongPullUp, kPrimeAfterNextByte) ==
          kLevelStrongPullUp;
  if (!armed) {
    // An adapter that cannot arm the pull-up may count the level call as the end of the
    // addressing (port type 20 sends the addressing with the next byte): address again.
    r = TMAccess(session, stateBuffer());
    if (r != 1) return r;
  }
  r = TMTouchByte(session, kConvertT);
  if (r < 0 || r == kTouchShorted) return r;
  const bool waited = waitForConversion(options.conversionMs, options);
  if (armed) TMOneWireLevel(session, kLevelOperationSet, kLevelNormal, kPrimeNow);
  return waited ? std::int16_t{1} : kStopped;
}

// Reset, Match ROM, Read Scratchpad and nine reads through the entry points.
std::int16_t readThroughEntryPoints(std::int32_t session, RomId rom,
                                    std::array<std::uint8_t, 9>& pad) {
  std::int16_t r = address(session, rom);
  if (r != 1) return r;
  r = TMTouchByte(session, kReadScratchpad);
  if (r < 0 || r == kTouchShorted) return r;
  for (std::uint8_t& b : pad) {
    r = TMTouchByte(session, 0xFF);
    if (r < 0) return r;
    b = static_cast<std::uint8_t>(r);
  }
  return 1;
}

std::int16_t readPad(std::int32_t session, RomId rom, std::array<std::uint8_t, 9>& pad) {
  PortDriver* d = findSession(session);
  if (d == nullptr) return kInvalidSession;
  const std::int16_t r = d->readScratchpad(rom, pad);
  return r == kNotSupported ? readThroughEntryPoints(session, rom, pad) : r;
}

bool allBytesAre(const std::array<std::uint8_t, 9>& pad, std::uint8_t value) {
  for (const std::uint8_t b : pad) {
    if (b != value) return false;
  }
  return true;
}

// The scratchpad's read, its CRC, one more read when the CRC fails, and what it holds.
void readChip(std::int32_t session, ChipReading& reading) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::int16_t r = readPad(session, reading.rom, reading.scratchpad);
    if (r != 1) return fail(reading, r, false);
    // Nine bytes of ones: nobody drove the line, so the chip did not answer its Match ROM.
    if (allBytesAre(reading.scratchpad, 0xFF)) {
      reading.status = ChipStatus::Absent;
      return;
    }
    const bool crcOk =
        crc8(std::span<const std::uint8_t>(reading.scratchpad.data(), 8)) ==
            reading.scratchpad[8] &&
        !allBytesAre(reading.scratchpad, 0x00);  // nine zeros pass the CRC but are no scratchpad
    if (crcOk) break;
    reading.status = ChipStatus::Crc;
    if (attempt == 1) return;
  }
  const std::uint8_t family = romFamily(reading.rom);
  if (isPowerOnScratchpad(family, reading.scratchpad)) {
    reading.status = ChipStatus::PowerOn;
    return;
  }
  reading.status = ChipStatus::Ok;
  reading.sixteenths = scratchpadSixteenths(family, reading.scratchpad);
}

void markRest(RoundResult& result, std::span<const RomId> roms, ChipStatus status,
              std::int16_t code, bool duringConversion) {
  for (std::size_t k = result.chips.size(); k < roms.size(); ++k) {
    ChipReading reading;
    reading.rom = roms[k];
    reading.status = status;
    reading.code = code;
    reading.duringConversion = duringConversion;
    result.chips.push_back(reading);
  }
}

void readAllConverted(std::int32_t session, std::span<const RomId> roms,
                      const RoundOptions& options, RoundResult& result) {
  for (const RomId rom : roms) {
    if (stopRequested(options)) return;
    ChipReading reading;
    reading.rom = rom;
    readChip(session, reading);
    result.chips.push_back(reading);
    if (reading.status == ChipStatus::Adapter) {
      return markRest(result, roms, ChipStatus::Adapter, reading.code, false);
    }
  }
}

void convertAndReadEach(std::int32_t session, std::span<const RomId> roms,
                        const RoundOptions& options, RoundResult& result) {
  result.pullUpArmed = true;
  for (const RomId rom : roms) {
    if (stopRequested(options)) return;
    ChipReading reading;
    reading.rom = rom;
    bool armed = false;
    const std::int16_t r = convertOne(session, rom, options, armed);
    result.pullUpArmed = result.pullUpArmed && armed;
    if (r == kStopped) return;
    if (r != 1) {
      fail(reading, r, true);
    } else {
      readChip(session, reading);
    }
    result.chips.push_back(reading);
    if (reading.status == ChipStatus::Adapter) {
      return markRest(result, roms, ChipStatus::Adapter, reading.code, reading.duringConversion);
    }
  }
}

}  // namespace

bool isThermometer(std::uint8_t family) {
  switch (family) {
    case kDs18b20:
    case kDs18s20:
    case 0x22:
    case 0x3B:
    case 0x42:
      return true;
    default:
      return false;
  }
}

std::int32_t scratchpadSixteenths(std::uint8_t family, const std::array<std::uint8_t, 9>& pad) {
  if (family == kDs18s20) {
    // Half degrees in byte 0; a byte 1 of FFh marks a negative value, any other is ignored.
    if (pad[1] == 0xFF) return -8 * static_cast<std::int32_t>((~pad[0] + 1) & 0xFF);
    return 8 * static_cast<std::int32_t>(pad[0]);
  }
  return static_cast<std::int16_t>((pad[1] << 8) | pad[0]);
}

bool isPowerOnScratchpad(std::uint8_t family, const std::array<std::uint8_t, 9>& pad) {
  return family == kDs18b20 && pad[0] == 0x50 && pad[1] == 0x05 && pad[6] == 0x0C;
}

RoundResult readTemperatures(std::int32_t session, std::span<const RomId> roms,
                             const RoundOptions& options) {
  RoundResult result;
  if (roms.empty() || stopRequested(options)) return result;
  PortDriver* d = findSession(session);
  if (d == nullptr) {
    markRest(result, roms, ChipStatus::Adapter, kInvalidSession, true);
    return result;
  }
  bool pullUp = false;
  const std::int16_t sent = d->convertAll(pullUp);
  if (sent == kNotSupported) {
    convertAndReadEach(session, roms, options, result);
    return result;
  }
  if (sent != 1) {
    markRest(result, roms, statusOf(sent), sent < 0 ? sent : std::int16_t{0}, true);
    return result;
  }
  result.simultaneous = true;
  result.pullUpArmed = pullUp;
  const bool waited = waitForConversion(options.conversionMs, options);
  if (pullUp) {
    const std::int16_t r = TMOneWireLevel(session, kLevelOperationSet, kLevelNormal, kPrimeNow);
    if (r < 0 && waited) {
      markRest(result, roms, ChipStatus::Adapter, r, true);
      return result;
    }
  }
  if (waited) readAllConverted(session, roms, options, result);
  return result;
}

}  // namespace qtm614::tmex
