/*
 * Turns each host byte into bus activity and answers, as a state machine. receive first settles a
 * running pulse, then passes the byte to the command or the data path according to the mode, with
 * E3h in data mode held until the next byte explains it. Commands change the mode, speed,
 * parameters and accelerator that later bytes depend on; data bytes become eight plain slots or
 * four search steps. Time comes in only through the caller, who must call advanceTo for a timed
 * pulse to end while the host is quiet.
 */
#include "tools/ds2480b-emulator/ds2480b_model.h"

#include <utility>

#include "platform/tmex/adapters/ds2480b/ds2480b_command_layout.h"
#include "platform/tmex/adapters/ds2480b/ds2480b_protocol.h"
#include "tools/ds2480b-emulator/line_rate.h"

namespace qtm614::emulator {
namespace {

// The adapter's encoding, as the driver knows it.
using namespace ds2480b::layout;
constexpr std::uint8_t kDataMode = ds2480b::kSwitchToDataMode;
constexpr std::uint8_t kCommandMode = ds2480b::kSwitchToCommandMode;
constexpr std::uint8_t kTerminate = ds2480b::kTerminatePulse;

constexpr unsigned parameterCode(ds2480b::Parameter parameter) {
  return static_cast<unsigned>(parameter);
}
constexpr unsigned kProgramPulseDuration = parameterCode(ds2480b::Parameter::ProgramPulseDuration);
constexpr unsigned kBaudRate = parameterCode(ds2480b::Parameter::BaudRate);
constexpr unsigned kStrongPullUpDuration = parameterCode(ds2480b::Parameter::StrongPullUpDuration);
constexpr unsigned kInfinite = ds2480b::kInfiniteDuration;

// The table ends at code 6, so the caller must keep kInfinite out; startPulse does.
std::int64_t strongPullUpMicros(unsigned code) {
  // Code 6 is reserved; it is taken as the longest finite duration.
  static constexpr std::int64_t kMicros[7] = {16'400,  65'500,    131'000,  262'000,
                                              524'000, 1'048'000, 1'048'000};
  return kMicros[code];
}

// Each code doubles the duration: code 4 gives 32 << 4 = 512 us.
std::int64_t programPulseMicros(unsigned code) { return std::int64_t{32} << code; }

std::uint8_t resetAnswer(ResetOutcome outcome) {
  ResetStatus status = ResetStatus::None;
  switch (outcome) {
    case ResetOutcome::Shorted:
      status = ResetStatus::Shorted;
      break;
    case ResetOutcome::Presence:
      status = ResetStatus::Presence;
      break;
    case ResetOutcome::AlarmingPresence:
      status = ResetStatus::AlarmingPresence;
      break;
    case ResetOutcome::NoPresence:
      break;
  }
  return kResetAnswerBase | static_cast<std::uint8_t>(status);
}

}  // namespace

void Ds2480bModel::powerUp() {
  // The bus must hear that the pull-up is over before the pulse is forgotten. Unlike endPulse,
  // this sends no answer.
  if (pulse_ && !pulse_->program) bus_.strongPullUpEnded();
  pulse_.reset();
  calibrated_ = false;
  dataMode_ = false;
  escapePending_ = false;
  accelerator_ = false;
  speed_ = 0;
  // Code 4 means 512 us for the 12 V pulse and 524 ms for the strong pull-up.
  const std::uint8_t defaults[8] = {0, 0, 4, 4, 0, 0, 0, 0};
  for (unsigned i = 0; i < 8; ++i) parameters_[i] = defaults[i];
}

unsigned Ds2480bModel::baudRate() const { return baudRateOfCode(parameters_[kBaudRate]); }

// Parameters stay as they are, so the baud rate does not change; the next host byte is taken as
// search data.
void Ds2480bModel::leaveInDataModeWithAccelerator() {
  calibrated_ = true;
  dataMode_ = true;
  escapePending_ = false;
  accelerator_ = true;
}

void Ds2480bModel::send(std::vector<std::uint8_t>& answers, std::uint8_t byte) {
  answers.push_back(byte);
  ++counters_.answersSent;
}

void Ds2480bModel::receive(std::uint8_t byte, std::int64_t nowMicros,
                           std::vector<std::uint8_t>& answers) {
  // A pulse whose time is up must end before the byte is looked at; otherwise the byte would be
  // counted as having ended it, and an F1h would be swallowed as its terminator.
  advanceTo(nowMicros, answers);
  ++counters_.bytesReceived;
  if (pulse_) {
    if (byte == kTerminate) {
      ++counters_.pulsesTerminated;
      endPulse(answers);
      return;
    }
    ++counters_.pulsesCutShort;
    endPulse(answers);
  }
  if (!dataMode_) {
    handleCommand(byte, nowMicros, answers);
    return;
  }
  // E3 E3 gives one data byte E3. E3 followed by another byte leaves data mode, and that second
  // byte is already handled as a command. The first E3 gets no answer, and dataMode_ stays true
  // until the second byte arrives.
  if (escapePending_) {
    escapePending_ = false;
    if (byte == kCommandMode) {
      ++counters_.escapedE3;
      handleDataByte(byte, answers);
    } else {
      dataMode_ = false;
      handleCommand(byte, nowMicros, answers);
    }
    return;
  }
  if (byte == kCommandMode) {
    escapePending_ = true;
    return;
  }
  handleDataByte(byte, answers);
}

void Ds2480bModel::spoilSearchAnswers(std::uint8_t stray, unsigned passes) {
  strayByte_ = stray;
  spoiledPasses_ = passes;
}

void Ds2480bModel::advanceTo(std::int64_t nowMicros, std::vector<std::uint8_t>& answers) {
  // A pulse without an end time is left running; the deadline itself already counts as run out.
  if (pulse_ && pulse_->endsAtMicros && nowMicros >= *pulse_->endsAtMicros) {
    ++counters_.pulsesTimedOut;
    endPulse(answers);
  }
}

std::optional<std::int64_t> Ds2480bModel::pulseDeadline() const {
  if (!pulse_) return std::nullopt;
  return pulse_->endsAtMicros;
}

void Ds2480bModel::noteSpeed(std::uint8_t command) {
  const unsigned speed = speedOf(command);
  speed_ = speed;
  if (speed == 1) ++counters_.flexibleCommands;
  if (speed == 2) ++counters_.overdriveCommands;
}

void Ds2480bModel::handleCommand(std::uint8_t byte, std::int64_t nowMicros,
                                 std::vector<std::uint8_t>& answers) {
  if ((byte & kCommandMarker) == 0) return;  // not a command byte: ignored
  if ((byte & kBusCommand) == 0) {
    // Before calibration a configuration byte is dropped without an answer.
    if (calibrated_) handleConfiguration(byte, answers);
    return;
  }
  const Function function = functionOf(byte);
  // Until the timing byte has arrived the chip cannot read the host's bytes reliably.
  if (!calibrated_ && function != Function::Reset) return;
  switch (function) {
    case Function::SingleBit: {
      noteSpeed(byte);
      ++counters_.singleBits;
      // The bus learns of the pull-up together with the slot, so startPulse below only keeps its
      // time and later answer. The host thus gets two answers: the bit now and the pulse's when it
      // ends.
      const bool pullUp = (byte & kPullUpAfter) != 0;
      const bool read = bus_.touchBit((byte & kFlag) != 0, pullUp);
      send(answers, static_cast<std::uint8_t>((byte & kEchoedCommandBits) | (read ? kBitRead : 0)));
      if (pullUp) startPulse(kPullUpAfterBitAnswer, false, true, nowMicros);
      return;
    }
    case Function::SearchAccelerator:  // on or off
      noteSpeed(byte);
      accelerator_ = (byte & kFlag) != 0;
      // Every accelerator command, on or off, begins a new pass, so the next search byte may again
      // get a stray byte before it.
      searchAnswered_ = false;
      return;
    case Function::Reset: {
      noteSpeed(byte);
      if (!calibrated_) {
        calibrated_ = true;
        ++counters_.timingResets;
        send(answers, resetAnswer(ResetOutcome::NoPresence));
        return;
      }
      ++counters_.busResets;
      send(answers, resetAnswer(bus_.reset()));
      return;
    }
    case Function::Pulse:
      break;
  }
  if ((byte & kPulseSpeedBits) == kPulseSpeedBits) {  // pulse
    startPulse(static_cast<std::uint8_t>(byte & kEchoedCommandBits), (byte & kFlag) != 0, false,
               nowMicros);
    return;
  }
  if (byte == kDataMode) dataMode_ = true;
  // E3h in command mode and F1h without a pulse do nothing.
}

void Ds2480bModel::handleConfiguration(std::uint8_t byte, std::vector<std::uint8_t>& answers) {
  // A parameter field of 0 marks a read, and the value field then names the parameter. The read
  // answers with the stored code in the value position; a write is echoed with its marker bit
  // cleared.
  const unsigned parameter = (byte >> kParameterShift) & kFieldMask;
  const unsigned value = (byte >> kValueShift) & kFieldMask;
  if (parameter == 0) {
    if (value == 0) return;  // parameter code 000 does not exist
    ++counters_.configReads;
    send(answers, static_cast<std::uint8_t>(parameters_[value] << kValueShift));
    return;
  }
  ++counters_.configWrites;
  parameters_[parameter] = static_cast<std::uint8_t>(value);
  send(answers, static_cast<std::uint8_t>(byte & ~kCommandMarker));
}

void Ds2480bModel::handleDataByte(std::uint8_t byte, std::vector<std::uint8_t>& answers) {
  if (accelerator_) {
    // exchange marks the pass as answered even when nothing is spoiled, so a stray byte can come
    // only before the first answer of a pass.
    if (!std::exchange(searchAnswered_, true) && spoiledPasses_ > 0) {
      --spoiledPasses_;
      send(answers, strayByte_);
    }
    ++counters_.searchBytes;
    send(answers, searchByte(byte));
    return;
  }
  ++counters_.dataBytes;
  unsigned seen = 0;
  // Bits go out lowest first. A 1 slot also reads, so sending FFh reads a byte from the chips,
  // while a 0 slot only writes.
  for (unsigned i = 0; i < 8; ++i) {
    if (bus_.touchBit(((byte >> i) & 1u) != 0, false)) seen |= 1u << i;
  }
  send(answers, static_cast<std::uint8_t>(seen));
}

// Covers four ROM bits per byte, each with two read slots and one write slot. In each pair of bits
// the upper one carries the direction and the lower one, in the answer, a conflict. With
// directions 02h and chips disagreeing on the first bit, both reads give 0, 1 is written and the
// pair answers 11; if all chips hold 0 there, the reads give 0 and 1, and the pair is 00 whatever
// the host wanted.
std::uint8_t Ds2480bModel::searchByte(std::uint8_t directions) {
  unsigned out = 0;
  for (unsigned k = 0; k < 4; ++k) {
    const bool wanted = ((directions >> (2 * k + 1)) & 1u) != 0;
    const bool bit = bus_.touchBit(true, false);
    const bool complement = bus_.touchBit(true, false);
    bool discrepancy = false;
    bool taken = bit;
    if (bit == complement) {
      discrepancy = true;
      // A conflict follows the host's choice; with no answer at all the chip writes 1.
      taken = bit ? true : wanted;
    }
    bus_.touchBit(taken, false);
    out |= (discrepancy ? 1u : 0u) << (2 * k);
    out |= (taken ? 1u : 0u) << (2 * k + 1);
  }
  return static_cast<std::uint8_t>(out);
}

void Ds2480bModel::startPulse(std::uint8_t answer, bool program, bool afterSlot,
                              std::int64_t nowMicros) {
  Pulse pulse;
  pulse.answer = answer;
  pulse.program = program;
  const unsigned code = parameters_[program ? kProgramPulseDuration : kStrongPullUpDuration];
  // An infinite pulse gets no end time and runs until a host byte or powerUp ends it.
  if (code != kInfinite) {
    pulse.endsAtMicros =
        nowMicros + (program ? programPulseMicros(code) : strongPullUpMicros(code));
  }
  if (program) {
    ++counters_.programPulses;
  } else {
    ++counters_.strongPullUps;
    if (!afterSlot) bus_.strongPullUpStarted();
  }
  // No running pulse is overwritten here, since receive ends it before handling a command.
  pulse_ = pulse;
}

// Needs a running pulse. The answer is copied out first because the reset destroys it.
void Ds2480bModel::endPulse(std::vector<std::uint8_t>& answers) {
  if (!pulse_->program) bus_.strongPullUpEnded();
  const std::uint8_t answer = pulse_->answer;
  pulse_.reset();
  send(answers, answer);
}

}  // namespace qtm614::emulator
