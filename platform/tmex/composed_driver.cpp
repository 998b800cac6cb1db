/*
 * Turns the session's entry points into bus-master primitives and keeps the state that lies
 * between calls: the loaded ROM, the line level, an armed pull-up, and whether the adapter is
 * detected or gone. Apart from setup(), which does its own detection, calls that send traffic
 * first go through beforeTraffic(), which detects the adapter if needed and ends a pull-up or
 * break. Calls that start with a reset then drop any arming, while touchByte() consumes it.
 * Adapter failures pass through failed(), so that later calls leave a vanished adapter alone.
 */
#include "platform/tmex/composed_driver.h"

#include <array>
#include <utility>

#include "platform/tmex/chip_commands.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/rom_search.h"

namespace qtm614::tmex {
namespace {

bool present(ResetResult r) {
  return r == ResetResult::Presence || r == ResetResult::AlarmPresence;
}

}  // namespace

ComposedDriver::ComposedDriver(std::unique_ptr<BusMaster> master) : master_(std::move(master)) {}

std::int16_t ComposedDriver::failed() {
  // Nothing clears gone_ again, so a vanished adapter stays unusable for the rest of the session;
  // after other failures the next call may try again.
  if (master_->vanished()) gone_ = true;
  return kAdapterFailure;
}

std::int16_t ComposedDriver::ready() {
  if (gone_) return kAdapterFailure;
  if (!detected_) {
    // Bus traffic before TMSetup: detect on first use.
    if (master_->detect() != Outcome::Ok) return failed();
    detected_ = true;
  }
  return 0;
}

std::int16_t ComposedDriver::toNormalLevel() {
  if (level_ == Level::Normal) return 0;
  // Cleared before the call, so a failed end is reported once and the next call goes on as if the
  // level were normal.
  level_ = Level::Normal;
  return master_->endStrongPullUp() == Outcome::Ok ? 0 : failed();
}

std::int16_t ComposedDriver::beforeTraffic() {
  if (const std::int16_t r = ready(); r != 0) return r;
  return toNormalLevel();
}

std::int16_t ComposedDriver::setup() {
  if (gone_) return kAdapterFailure;
  // A failure to end the pull-up does not stop setup while the adapter is still there: the detect
  // below makes a fresh attempt to reach it.
  if (const std::int16_t r = toNormalLevel(); r != 0 && gone_) return r;
  armed_ = Armed::None;
  if (master_->detect() != Outcome::Ok) {
    detected_ = false;
    // Called for its check of vanished(); its own return value gives way to the setup code.
    failed();
    return kSetupNoAdapter;
  }
  detected_ = true;
  switch (master_->reset()) {
    case ResetResult::Short:
      return kSetupShorted;
    case ResetResult::AdapterFailure:
      return failed();
    // An empty bus also counts as ready, since the adapter itself has answered.
    default:
      return kSetupReady;
  }
}

std::int16_t ComposedDriver::rom(std::int16_t* romBuffer) {
  exchangeRomBuffer(rom_, romBuffer);
  return 1;
}

std::int16_t ComposedDriver::access() {
  if (const std::int16_t r = beforeTraffic(); r != 0) return r;
  armed_ = Armed::None;  // a reset cancels an armed pull-up
  std::array<std::uint8_t, 9> bytes{kMatchRom};
  for (int k = 0; k < 8; ++k) bytes[static_cast<std::size_t>(k + 1)] = romByte(rom_, k);
  Outcome bytesOutcome = Outcome::Ok;
  const ResetResult reset = master_->resetAndSend(bytes, bytesOutcome);
  if (reset == ResetResult::AdapterFailure) return failed();
  // Presence is judged before the bytes: with no chip answering, their outcome means nothing.
  if (!present(reset)) return 0;
  if (bytesOutcome == Outcome::AdapterFailure || bytesOutcome == Outcome::NotSupported) {
    return failed();
  }
  return bytesOutcome == Outcome::Short ? 0 : 1;
}

std::int16_t ComposedDriver::strongAccess() {
  if (const std::int16_t r = beforeTraffic(); r != 0) return r;
  armed_ = Armed::None;
  const PassResult p = verifyPass(*master_, rom_);
  switch (p.end) {
    case PassEnd::Complete:
      return 1;
    case PassEnd::AdapterFailure:
      return failed();
    default:
      return 0;
  }
}

std::int16_t ComposedDriver::touchArmedAfterBit(std::uint8_t byte) {
  // The pull-up follows the byte's first slot, and the seven slots after it end it again: any
  // traffic ends a strong pull-up.
  const BitAnswer first = master_->touchBit((byte & 1U) != 0, true);
  if (first.outcome == Outcome::Short) return kTouchShorted;
  if (first.outcome == Outcome::NotSupported) return kNotSupported;
  if (first.outcome != Outcome::Ok) return failed();
  // The pull-up is ended here, before the other seven slots, so level_ can stay Normal on this
  // path.
  if (master_->endStrongPullUp() != Outcome::Ok) return failed();
  // Slot n lands in bit n: for 44h with nothing else pulling the line low, slots 2 and 6 read 1
  // and seen ends as 04h + 40h = 44h.
  unsigned seen = first.value ? 1U : 0U;
  for (int n = 1; n < 8; ++n) {
    const BitAnswer a = master_->touchBit(((byte >> n) & 1U) != 0, false);
    if (a.outcome == Outcome::Short) return kTouchShorted;
    if (a.outcome != Outcome::Ok) return failed();
    if (a.value) seen |= 1U << n;
  }
  return static_cast<std::int16_t>(seen);
}

std::int16_t ComposedDriver::touchByte(std::int16_t byte) {
  if (const std::int16_t r = beforeTraffic(); r != 0) return r;
  const auto value = static_cast<std::uint8_t>(byte & 0xFF);
  // Arming covers one byte. It is taken out before the transfer, so a failed byte does not leave
  // the pull-up armed for the next one.
  const Armed armed = std::exchange(armed_, Armed::None);
  if (armed == Armed::AfterNextBit) return touchArmedAfterBit(value);
  const bool pullUpAfter = armed == Armed::AfterNextByte;
  const ByteAnswer a = master_->touchByte(value, pullUpAfter);
  switch (a.outcome) {
    case Outcome::Ok:
      // Recorded so that the next traffic knows there is a pull-up to end.
      if (pullUpAfter) level_ = Level::StrongPullUp;
      return a.value;
    case Outcome::Short:
      return kTouchShorted;
    case Outcome::NotSupported:
      return kNotSupported;
    case Outcome::AdapterFailure:
      break;
  }
  return failed();
}

std::int16_t ComposedDriver::oneWireLevel(std::int16_t operation, std::int16_t level,
                                          std::int16_t prime) {
  // A read answers from level_ without asking the adapter, so it works even when the adapter is
  // gone. A pull-up that is merely armed does not show here.
  if (operation == kLevelOperationRead) {
    switch (level_) {
      case Level::Normal:
        return kLevelNormal;
      case Level::StrongPullUp:
        return kLevelStrongPullUp;
      case Level::Break:
        return kLevelBreak;
    }
  }
  if (operation != kLevelOperationSet || level < kLevelNormal || level > kLevelProgramPulse ||
      prime < kPrimeNow || prime > kPrimeAfterNextByte) {
    return kBadArgument;
  }
  // 12 V on the line can destroy 5 V chips: never sent.
  if (level == kLevelProgramPulse) return kNotSupported;
  if (level != kLevelStrongPullUp && prime != kPrimeNow) return kNotSupported;
  if (const std::int16_t r = ready(); r != 0) return r;

  if (level == kLevelNormal) {
    armed_ = Armed::None;
    if (const std::int16_t r = toNormalLevel(); r != 0) return r;
    return kLevelNormal;
  }
  if (level == kLevelStrongPullUp && prime != kPrimeNow) {
    // Nothing is sent yet and level_ does not change; the next touchByte() acts on the arming,
    // unless a reset drops it first.
    armed_ = prime == kPrimeAfterNextBit ? Armed::AfterNextBit : Armed::AfterNextByte;
    return kLevelStrongPullUp;
  }
  const Level wanted = level == kLevelStrongPullUp ? Level::StrongPullUp : Level::Break;
  if (level_ == wanted) return level;
  // A change between break and pull-up passes through the normal level. As level_ is set after the
  // adapter has agreed, a refusal leaves it at Normal.
  if (const std::int16_t r = toNormalLevel(); r != 0) return r;
  armed_ = Armed::None;
  const Outcome o =
      wanted == Level::StrongPullUp ? master_->strongPullUpNow() : master_->breakNow();
  if (o == Outcome::NotSupported) return kNotSupported;
  if (o != Outcome::Ok) return failed();
  level_ = wanted;
  return level;
}

std::int16_t ComposedDriver::endSession() {
  // The result is dropped: ending the session answers 1 even if the level could not be restored.
  if (!gone_) toNormalLevel();
  return 1;
}

SearchOutcome ComposedDriver::search(bool alarmOnly) {
  if (const std::int16_t r = beforeTraffic(); r != 0) return SearchOutcome{r, {}};
  armed_ = Armed::None;
  SearchRun run = searchAll(*master_, alarmOnly ? kAlarmSearch : kSearchRom);
  // Called to note a vanished adapter; the status of the search is what goes back.
  if (run.status == kAdapterFailure) failed();
  return SearchOutcome{run.status, std::move(run.roms)};
}

std::int16_t ComposedDriver::resetAndBlock(std::span<std::uint8_t> bytes, std::size_t driven) {
  if (const std::int16_t r = beforeTraffic(); r != 0) return r;
  armed_ = Armed::None;
  // resetAndSend() overwrites bytes with what the line showed, so the driven part is copied for
  // the comparison below. driven must not exceed 32 or bytes.size(); the callers here pass 1 and
  // 10.
  std::array<std::uint8_t, 32> sent{};
  for (std::size_t k = 0; k < driven; ++k) sent[k] = bytes[k];
  Outcome bytesOutcome = Outcome::Ok;
  const ResetResult reset = master_->resetAndSend(bytes, bytesOutcome);
  if (reset == ResetResult::AdapterFailure) return failed();
  if (reset == ResetResult::Short) return kTouchShorted;
  if (!present(reset)) return 0;
  if (bytesOutcome == Outcome::Short) return kTouchShorted;
  if (bytesOutcome != Outcome::Ok) return failed();
  // While the master sends a command, no chip drives the line: a byte that came back otherwise
  // was held low by something.
  for (std::size_t k = 0; k < driven; ++k) {
    if (bytes[k] != sent[k]) return kTouchShorted;
  }
  return 1;
}

std::int16_t ComposedDriver::convertAll(bool& pullUp) {
  pullUp = false;
  std::array<std::uint8_t, 1> skip{kSkipRom};
  if (const std::int16_t r = resetAndBlock(skip, 1); r != 1) return r;
  ByteAnswer a = master_->touchByte(kConvertT, true);
  if (a.outcome == Outcome::NotSupported) {
    // An adapter that cannot attach the pull-up to the byte sends Convert T without it, and pullUp
    // stays false to tell the caller.
    a = master_->touchByte(kConvertT, false);
  } else if (a.outcome == Outcome::Ok) {
    pullUp = true;
    level_ = Level::StrongPullUp;
  }
  if (a.outcome == Outcome::Short) return kTouchShorted;
  if (a.outcome != Outcome::Ok) return failed();
  // On a wrong echo pullUp and level_ still report a pull-up that was started, so the next traffic
  // ends it.
  return a.value == kConvertT ? 1 : kTouchShorted;
}

std::int16_t ComposedDriver::readScratchpad(RomId rom, std::array<std::uint8_t, 9>& pad) {
  // Match ROM, the ROM, Read Scratchpad, nine read slots of eight.
  std::array<std::uint8_t, 19> bytes{};
  bytes[0] = kMatchRom;
  for (int k = 0; k < 8; ++k) bytes[static_cast<std::size_t>(k + 1)] = romByte(rom, k);
  bytes[9] = kReadScratchpad;
  // Writing 1s leaves the line to the chip. These nine bytes come back as the scratchpad, so they
  // lie outside the 10 driven bytes that must echo unchanged.
  for (std::size_t k = 10; k < bytes.size(); ++k) bytes[k] = 0xFF;
  const std::int16_t r = resetAndBlock(bytes, 10);
  if (r == 1) {
    // pad is written on success alone; with another answer it keeps its old contents.
    for (std::size_t k = 0; k < pad.size(); ++k) pad[k] = bytes[10 + k];
  }
  return r;
}

PortFactory composedPortFactory(BusMasterFactory factory) {
  return [factory = std::move(factory)](const PortRequest& request) {
    BusMasterOpening opening = factory(request);
    PortOpening result;
    if (opening.master) {
      result.driver = std::make_unique<ComposedDriver>(std::move(opening.master));
    } else {
      result.failure = opening.failure;
    }
    return result;
  };
}

}  // namespace qtm614::tmex
