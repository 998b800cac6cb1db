#pragma once
// A DS2480B line driver as its host sees it: bytes in, answers out, driving an EmulatedBus.
// Command and data mode with E3h doubling, the timing reset, resets, single bits with the strong
// pull-up flag, 5 V and 12 V pulses with their end answers, configuration writes and reads and
// the search accelerator.
//
// Choices where the chip's behaviour is not pinned down:
// - the timing byte after power-up makes no bus activity and is answered like a reset that saw no
//   presence (hosts discard it);
// - a byte other than F1h that arrives during a pulse ends the pulse first (its answer comes
//   first), then is handled; such endings are counted apart;
// - power-up parameters: slew 15 V/us, 12 V pulse 512 us, strong pull-up 524 ms, write-1 low
//   8 us, sample offset 3 us, load 1.8 mA, 9600 baud; a baud change takes effect with its own
//   answer (the pseudo-terminal emulator then runs the line at the new rate), and baud codes
//   100-111 select the same rates as 000-011;
// - the 1-Wire speed is that of the last reset, single-bit or search accelerator command;
// - pulses armed after every byte are recorded but run like one pulse started at once.

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/ds2480b-emulator/emulated_bus.h"

namespace qtm614::emulator {

// What happened on the wire and at the host side, for tests and for the program's summary.
struct Ds2480bCounters {
  std::uint64_t bytesReceived = 0;
  std::uint64_t answersSent = 0;
  std::uint64_t timingResets = 0;  // the calibration byte after power-up
  std::uint64_t busResets = 0;
  std::uint64_t singleBits = 0;
  std::uint64_t dataBytes = 0;
  std::uint64_t escapedE3 = 0;  // doubled E3h taken as one data byte
  std::uint64_t searchBytes = 0;
  std::uint64_t strongPullUps = 0;     // 5 V pulses and single bits with the pull-up flag
  std::uint64_t programPulses = 0;     // 12 V: a well-behaved host never asks for one
  std::uint64_t pulsesTerminated = 0;  // ended by F1h
  std::uint64_t pulsesCutShort = 0;    // ended by another byte
  std::uint64_t pulsesTimedOut = 0;    // ended by their configured duration
  std::uint64_t configWrites = 0;
  std::uint64_t configReads = 0;
  std::uint64_t flexibleCommands = 0;  // bus commands that selected flexible speed
  std::uint64_t overdriveCommands = 0;
};

class Ds2480bModel {
 public:
  explicit Ds2480bModel(EmulatedBus& bus) : bus_(bus) {}

  // Handles one byte from the host at steady time nowMicros; appends the answers it gives.
  void receive(std::uint8_t byte, std::int64_t nowMicros, std::vector<std::uint8_t>& answers);
  // Ends a timed pulse whose duration has run out by nowMicros; appends its answer.
  void advanceTo(std::int64_t nowMicros, std::vector<std::uint8_t>& answers);
  // The moment a running timed pulse ends, if there is one.
  std::optional<std::int64_t> pulseDeadline() const;

  // The state a break or a power cycle leaves: command mode, uncalibrated, power-up parameters.
  void powerUp();
  // A spoiled line, for tests: the answers of each of the next `passes` accelerated search passes
  // come after one extra byte, `stray`.
  void spoilSearchAnswers(std::uint8_t stray, unsigned passes);

  // The state another program may leave behind when it exits in the middle of a search: timing
  // calibrated, data mode, search accelerator on.
  void leaveInDataModeWithAccelerator();

  bool inDataMode() const { return dataMode_; }
  bool pulseRunning() const { return pulse_.has_value(); }
  bool searchAcceleratorOn() const { return accelerator_; }
  // Speed bits of the last bus command: 0 standard, 1 flexible, 2 overdrive.
  unsigned speed() const { return speed_; }
  std::uint8_t parameter(unsigned code) const { return parameters_[code & 7u]; }
  // The UART's bit rate now; a baud change's own answer already goes out at the new rate.
  unsigned baudRate() const;
  const Ds2480bCounters& counters() const { return counters_; }

 private:
  struct Pulse {
    std::uint8_t answer = 0;
    bool program = false;
    std::optional<std::int64_t> endsAtMicros;  // none: until terminated
  };

  void handleCommand(std::uint8_t byte, std::int64_t nowMicros, std::vector<std::uint8_t>& answers);
  void handleDataByte(std::uint8_t byte, std::vector<std::uint8_t>& answers);
  void handleConfiguration(std::uint8_t byte, std::vector<std::uint8_t>& answers);
  std::uint8_t searchByte(std::uint8_t directions);
  // afterSlot: the pull-up was armed on the slot just made, so the bus knows of it already.
  void startPulse(std::uint8_t answer, bool program, bool afterSlot, std::int64_t nowMicros);
  void endPulse(std::vector<std::uint8_t>& answers);
  void noteSpeed(std::uint8_t command);
  void send(std::vector<std::uint8_t>& answers, std::uint8_t byte);

  EmulatedBus& bus_;
  bool calibrated_ = false;
  bool dataMode_ = false;
  bool escapePending_ = false;  // an E3h arrived in data mode; the next byte decides
  bool accelerator_ = false;
  bool searchAnswered_ = false;  // a byte of the running accelerated pass has been answered
  std::uint8_t strayByte_ = 0;
  unsigned spoiledPasses_ = 0;
  unsigned speed_ = 0;
  std::optional<Pulse> pulse_;
  std::uint8_t parameters_[8] = {0, 0, 4, 4, 0, 0, 0, 0};
  Ds2480bCounters counters_;
};

}  // namespace qtm614::emulator
