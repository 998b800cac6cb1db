#include "platform/tmex/adapters/ds2480b/ds2480b_bus_master.h"

#include <algorithm>
#include <string>

#include "platform/tmex/adapters/ds2480b/open_failure_text.h"
#include "platform/tmex/diagnostics.h"
#include "platform/tmex/serial_path.h"

namespace qtm614::ds2480b {
namespace {

using tmex::Outcome;
using tmex::ResetResult;

// Twice the time a byte takes at 9600 baud, for every byte that must cross the line.
constexpr std::chrono::microseconds kAllowancePerByte{2084};
// Settling time of detection after the break (after the timing byte: timingByteSettling).
constexpr std::chrono::milliseconds kAfterBreak{2};
// Long enough for the stray answers of a resync to arrive and be dropped.
constexpr std::chrono::milliseconds kAfterResync{10};

// Ends a pulse and leaves command mode from any state: a pending E3h in data mode turns the first
// E3h into a data byte, so the pair is sent twice.
constexpr std::uint8_t kResyncBytes[] = {kSwitchToCommandMode, kTerminatePulse,
                                         kSwitchToCommandMode, kTerminatePulse};

ResetResult toResetResult(BusState state) {
  switch (state) {
    case BusState::Shorted:
      return ResetResult::Short;
    case BusState::Presence:
      return ResetResult::Presence;
    case BusState::AlarmingPresence:
      return ResetResult::AlarmPresence;
    case BusState::NoPresence:
      break;
  }
  return ResetResult::NoPresence;
}

}  // namespace

Ds2480bBusMaster::Ds2480bBusMaster(std::unique_ptr<SerialPort> port,
                                   const Ds2480bSettings& settings)
    : port_(std::move(port)), settings_(settings) {}

Ds2480bBusMaster::~Ds2480bBusMaster() {
  if (vanished_) return;
  // After a failure the adapter's state is unknown: a pulse may still run.
  if (needsResync_) {
    writeBytes(kResyncBytes);
    return;
  }
  if (pulseOn_) terminatePulse();
  if (mode_ != Mode::Command) {
    CommandBatch batch(mode_);
    batch.switchToCommandMode();
    writeBytes(batch.bytes());
  }
}

std::chrono::milliseconds Ds2480bBusMaster::deadlineFor(std::size_t bytesOnLine) const {
  const auto line = kAllowancePerByte * static_cast<std::int64_t>(bytesOnLine);
  return settings_.answerTimeout + std::chrono::ceil<std::chrono::milliseconds>(line);
}

void Ds2480bBusMaster::fail(IoStatus status) {
  if (status == IoStatus::Closed) vanished_ = true;
  needsResync_ = true;
  mode_ = Mode::Unknown;
  pulseOn_ = false;
  owedPulseAnswers_ = 0;
}

bool Ds2480bBusMaster::writeBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return true;
  const IoStatus status = port_->write(bytes, deadlineFor(bytes.size()));
  if (status != IoStatus::Ok) {
    fail(status);
    return false;
  }
  return true;
}

bool Ds2480bBusMaster::resync() {
  port_->flush();
  // The host's side first: whatever changed the line's speed, the adapter is spoken to at 9600.
  if (const IoStatus status = port_->setLineRate(kLineRate); status != IoStatus::Ok) {
    fail(status);
    return false;
  }
  if (!writeBytes(kResyncBytes)) return false;
  if (const IoStatus status = port_->discardFor(kAfterResync); status != IoStatus::Ok) {
    fail(status);
    return false;
  }
  port_->flush();
  // Command mode with no pulse now; the rest of the state is written again and must be
  // confirmed byte for byte.
  const auto commands = knownStateCommands();
  if (!writeBytes(commands)) return false;
  std::array<std::uint8_t, kKnownStateAnswerCount> answers{};
  const IoStatus status = port_->read(answers, deadlineFor(commands.size() + answers.size()));
  if (status != IoStatus::Ok) {
    fail(status);
    return false;
  }
  if (answers != knownStateAnswers()) {
    fail(IoStatus::Failed);
    return false;
  }
  inKnownState();
  return true;
}

void Ds2480bBusMaster::inKnownState() {
  mode_ = Mode::Command;
  pulseOn_ = false;
  owedPulseAnswers_ = 0;
  needsResync_ = false;
}

std::optional<CommandBatch> Ds2480bBusMaster::beginBatch() {
  if (vanished_) return std::nullopt;
  if (needsResync_ && !resync()) return std::nullopt;
  if (pulseOn_ && endStrongPullUp() != Outcome::Ok) return std::nullopt;
  return CommandBatch(mode_);
}

bool Ds2480bBusMaster::exchange(const CommandBatch& batch, std::vector<std::uint8_t>& answers) {
  answers.clear();
  if (!writeBytes(batch.bytes())) return false;
  if (batch.answerCount() == 0) {
    mode_ = batch.mode();
    return true;
  }
  std::vector<std::uint8_t> all(owedPulseAnswers_ + batch.answerCount());
  const IoStatus status = port_->read(all, deadlineFor(batch.bytes().size() + all.size()));
  if (status != IoStatus::Ok) {
    fail(status);
    return false;
  }
  for (std::size_t i = 0; i < owedPulseAnswers_; ++i) {
    if (!isPulseEndAnswer(all[i])) {
      fail(IoStatus::Failed);
      return false;
    }
  }
  answers.assign(all.begin() + static_cast<std::ptrdiff_t>(owedPulseAnswers_), all.end());
  owedPulseAnswers_ = 0;
  mode_ = batch.mode();
  return true;
}

bool Ds2480bBusMaster::tryDetection(int attempt) {
  port_->flush();
  port_->sendBreak();
  if (const IoStatus status = port_->discardFor(kAfterBreak); status != IoStatus::Ok) {
    fail(status);
    return false;
  }
  port_->flush();
  // The timing byte: the adapter measures the host's bit rate on it. Whatever it answers is
  // dropped.
  const std::uint8_t timing = resetCommand(Speed::Standard);
  if (!writeBytes(std::span(&timing, 1))) return false;
  if (const IoStatus status = port_->discardFor(timingByteSettling(attempt));
      status != IoStatus::Ok) {
    fail(status);
    return false;
  }
  port_->flush();
  const auto commands = detectionCommands(settings_.speed);
  if (!writeBytes(commands)) return false;
  std::array<std::uint8_t, kDetectionAnswerCount> answers{};
  const IoStatus status = port_->read(answers, deadlineFor(commands.size() + answers.size()));
  if (status != IoStatus::Ok) {
    fail(status);
    return false;
  }
  // The timing byte's answer may come after the settling time was over, for instance through a
  // USB-serial converter's latency timer or on a busy host; it then stands before the others.
  if (!detectionAnswered(settings_.speed, answers) && decodeResetAnswer(answers[0])) {
    std::copy(answers.begin() + 1, answers.end(), answers.begin());
    if (const IoStatus late = port_->read(std::span(&answers.back(), 1), deadlineFor(1));
        late != IoStatus::Ok) {
      fail(late);
      return false;
    }
  }
  if (!detectionAnswered(settings_.speed, answers)) {
    // Most likely the adapter sat in data mode and echoed the bytes; the next try starts clean.
    fail(IoStatus::Failed);
    resync();
    return false;
  }
  inKnownState();
  return true;
}

Outcome Ds2480bBusMaster::detect() {
  for (int attempt = 0; attempt < settings_.detectionTries && !vanished_; ++attempt) {
    if (tryDetection(attempt)) return Outcome::Ok;
  }
  return Outcome::AdapterFailure;
}

ResetResult Ds2480bBusMaster::resetBatch(std::span<std::uint8_t> bytes,
                                         std::optional<std::uint64_t> searchDirections,
                                         SearchAnswer* searchAnswer) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::optional<CommandBatch> batch = beginBatch();
    if (!batch) return ResetResult::AdapterFailure;
    const std::size_t resetAt = batch->command(resetCommand(settings_.speed), 1);
    const std::size_t bytesAt = batch->answerCount();
    for (const std::uint8_t byte : bytes) batch->dataByte(byte);
    const std::size_t searchAt = batch->answerCount();
    if (searchDirections) {
      batch->command(searchAcceleratorCommand(true, settings_.speed), 0);
      for (const std::uint8_t byte : encodeSearchDirections(*searchDirections)) {
        batch->dataByte(byte);
      }
      batch->command(searchAcceleratorCommand(false, settings_.speed), 0);
    }
    std::vector<std::uint8_t> answers;
    if (!exchange(*batch, answers)) return ResetResult::AdapterFailure;
    const std::optional<ResetAnswer> decoded = decodeResetAnswer(answers[resetAt]);
    if (!decoded) {
      fail(IoStatus::Failed);
      continue;
    }
    // The bytes are the driver's own (ROM commands, ROM IDs): the bus can only have pulled some
    // of their 1 bits low. Anything else did not come from the bus, and neither did a search
    // answer that contradicts its directions.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (!echoPossible(bytes[i], answers[bytesAt + i])) {
        fail(IoStatus::Failed);
        return ResetResult::AdapterFailure;
      }
      bytes[i] = answers[bytesAt + i];
    }
    if (searchDirections) {
      const SearchAnswer decoded =
          decodeSearchAnswer(std::span<const std::uint8_t, 16>(answers.data() + searchAt, 16));
      if (!searchAnswerPossible(*searchDirections, decoded)) {
        fail(IoStatus::Failed);
        return ResetResult::AdapterFailure;
      }
      *searchAnswer = decoded;
    }
    return toResetResult(decoded->bus);
  }
  return ResetResult::AdapterFailure;
}

ResetResult Ds2480bBusMaster::reset() { return resetBatch({}, std::nullopt, nullptr); }

ResetResult Ds2480bBusMaster::resetAndSend(std::span<std::uint8_t> bytes, Outcome& bytesOutcome) {
  const ResetResult result = resetBatch(bytes, std::nullopt, nullptr);
  bytesOutcome = result == ResetResult::AdapterFailure ? Outcome::AdapterFailure : Outcome::Ok;
  return result;
}

std::optional<tmex::SearchPassAnswer> Ds2480bBusMaster::searchPass(std::uint8_t romCommand,
                                                                   std::uint64_t directions) {
  std::uint8_t command[1] = {romCommand};
  SearchAnswer answer;
  tmex::SearchPassAnswer pass;
  pass.reset = resetBatch(command, directions, &answer);
  if (pass.reset == ResetResult::AdapterFailure) {
    pass.outcome = Outcome::AdapterFailure;
  } else if (pass.reset == ResetResult::Presence || pass.reset == ResetResult::AlarmPresence) {
    pass.conflicts = answer.discrepancies;
    pass.path = answer.path;
  }
  return pass;
}

tmex::BitAnswer Ds2480bBusMaster::touchBit(bool bit, bool strongPullUpAfter) {
  std::optional<CommandBatch> batch = beginBatch();
  if (!batch) return {Outcome::AdapterFailure, true};
  const std::uint8_t command = singleBitCommand(bit, settings_.speed, strongPullUpAfter);
  const std::size_t at = batch->command(command, 1);
  std::vector<std::uint8_t> answers;
  if (!exchange(*batch, answers)) return {Outcome::AdapterFailure, true};
  const std::optional<bool> read = decodeSingleBitAnswer(command, answers[at]);
  if (!read) {
    fail(IoStatus::Failed);
    return {Outcome::AdapterFailure, true};
  }
  pulseOn_ = strongPullUpAfter;
  return {Outcome::Ok, *read};
}

tmex::ByteAnswer Ds2480bBusMaster::touchByte(std::uint8_t byte, bool strongPullUpAfter) {
  std::optional<CommandBatch> batch = beginBatch();
  if (!batch) return {Outcome::AdapterFailure, 0xFF};
  std::vector<std::uint8_t> answers;
  if (!strongPullUpAfter) {
    const std::size_t at = batch->dataByte(byte);
    if (!exchange(*batch, answers)) return {Outcome::AdapterFailure, 0xFF};
    return {Outcome::Ok, answers[at]};
  }
  // The pull-up must start with no gap after the last slot, so the byte goes as eight single-bit
  // commands with the pull-up flag on the last one.
  std::array<std::uint8_t, 8> commands{};
  for (unsigned i = 0; i < 8; ++i) {
    commands[i] = singleBitCommand(((byte >> i) & 1u) != 0, settings_.speed, i == 7);
    batch->command(commands[i], 1);
  }
  if (!exchange(*batch, answers)) return {Outcome::AdapterFailure, 0xFF};
  unsigned seen = 0;
  for (unsigned i = 0; i < 8; ++i) {
    const std::optional<bool> read = decodeSingleBitAnswer(commands[i], answers[i]);
    if (!read) {
      fail(IoStatus::Failed);
      return {Outcome::AdapterFailure, 0xFF};
    }
    if (*read) seen |= 1u << i;
  }
  pulseOn_ = true;
  return {Outcome::Ok, static_cast<std::uint8_t>(seen)};
}

Outcome Ds2480bBusMaster::strongPullUpNow() {
  if (pulseOn_ && !needsResync_) return Outcome::Ok;
  std::optional<CommandBatch> batch = beginBatch();
  if (!batch) return Outcome::AdapterFailure;
  batch->command(pulseCommand(false, false), 0);
  std::vector<std::uint8_t> none;
  if (!exchange(*batch, none)) return Outcome::AdapterFailure;
  pulseOn_ = true;
  return Outcome::Ok;
}

Outcome Ds2480bBusMaster::endStrongPullUp() {
  if (!pulseOn_) return vanished_ ? Outcome::AdapterFailure : Outcome::Ok;
  return terminatePulse() ? Outcome::Ok : Outcome::AdapterFailure;
}

bool Ds2480bBusMaster::terminatePulse() {
  if (!writeBytes(std::span(&kTerminatePulse, 1))) return false;
  pulseOn_ = false;
  ++owedPulseAnswers_;
  return true;
}

tmex::BusMasterFactory ds2480bFactory(const Ds2480bSettings& settings, SerialOpener open) {
  return [settings, open](const tmex::PortRequest& request) -> tmex::BusMasterOpening {
    if (request.devicePath.empty()) {
      tmex::reportDiagnostic("ds2480b.no-device " + std::to_string(request.portNum),
                             "port number " + std::to_string(request.portNum) +
                                 " names no serial device (" + tmex::kSerialPortRanges + ")");
      return {nullptr, 0};
    }
    SerialOpenResult opened = open(request.devicePath);
    if (!opened.port) {
      tmex::reportDiagnostic("ds2480b.open " + request.devicePath,
                             openFailureText(request.devicePath, opened.error, opened.reason));
      return {nullptr, 0};
    }
    return {std::make_unique<Ds2480bBusMaster>(std::move(opened.port), settings), 0};
  };
}

tmex::BusMasterOpening openDs2480bBusMaster(const tmex::PortRequest& request) {
  static const tmex::BusMasterFactory factory = ds2480bFactory(Ds2480bSettings{});
  return factory(request);
}

}  // namespace qtm614::ds2480b
