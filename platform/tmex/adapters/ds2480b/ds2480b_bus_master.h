#pragma once
// The bus master of DS2480B serial adapters (DS9097U style), port type 5.
//
// Each primitive is one write to the adapter followed by one read of all its answers, and only
// primitives that must hand back a bus answer read at all: starting and ending a strong pull-up
// write and return at once, and the pulse answer that comes when a pull-up ends is collected by
// the next read. Every read has a deadline; a time-out, an unexpected answer or a vanished device
// is an adapter failure at once.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/tmex/adapters/ds2480b/command_batch.h"
#include "platform/tmex/adapters/ds2480b/ds2480b_protocol.h"
#include "platform/tmex/adapters/ds2480b/serial_port.h"
#include "platform/tmex/bus_master.h"

namespace qtm614::ds2480b {

struct Ds2480bSettings {
  Speed speed = Speed::Standard;
  // Allowed for answers beyond the time the bytes take on a 9600 baud line.
  std::chrono::milliseconds answerTimeout{200};
  int detectionTries = 3;
};

class Ds2480bBusMaster final : public tmex::BusMaster {
 public:
  Ds2480bBusMaster(std::unique_ptr<SerialPort> port, const Ds2480bSettings& settings);
  // Ends a strong pull-up that is still on and leaves the adapter in command mode.
  ~Ds2480bBusMaster() override;
  Ds2480bBusMaster(const Ds2480bBusMaster&) = delete;
  Ds2480bBusMaster& operator=(const Ds2480bBusMaster&) = delete;

  tmex::Outcome detect() override;
  tmex::ResetResult reset() override;
  tmex::BitAnswer touchBit(bool bit, bool strongPullUpAfter) override;
  tmex::ByteAnswer touchByte(std::uint8_t byte, bool strongPullUpAfter) override;
  tmex::Outcome strongPullUpNow() override;
  tmex::Outcome endStrongPullUp() override;
  tmex::ResetResult resetAndSend(std::span<std::uint8_t> bytes,
                                 tmex::Outcome& bytesOutcome) override;
  std::optional<tmex::SearchPassAnswer> searchPass(std::uint8_t romCommand,
                                                   std::uint64_t directions) override;
  bool vanished() const override { return vanished_; }

 private:
  // A batch that starts from the adapter's current mode, after ending a running pull-up and after
  // a resync when the last operation failed. Nothing when the adapter cannot be reached.
  std::optional<CommandBatch> beginBatch();
  // Sends the batch. When it brings answers, reads those owed from earlier writes and its own,
  // and returns its own; false on any failure, after which the next batch resyncs first.
  bool exchange(const CommandBatch& batch, std::vector<std::uint8_t>& answers);
  bool writeBytes(std::span<const std::uint8_t> bytes);
  // Ends the running pulse; its answer is read with the next batch's. Not virtual, so that the
  // destructor can use it.
  bool terminatePulse();
  void fail(IoStatus status);
  // Back to the known state (knownStateCommands) whatever state the adapter was left in: the
  // host's line at 9600 baud, the adapter in command mode with no pulse running, the accelerator
  // off and every parameter written again, all confirmed.
  bool resync();
  // The adapter confirmed the known state (by a resync or a detection): command mode, no pulse
  // running, no pulse answer owed.
  void inKnownState();
  bool tryDetection(int attempt);
  std::chrono::milliseconds deadlineFor(std::size_t bytesOnLine) const;
  // A reset, then `bytes` (each replaced by the byte seen on the bus), then optionally a search
  // accelerator pass with those directions, all in one write. When the answer is not a reset
  // answer (the adapter was left in data mode) it resyncs and tries once more. An echo of the
  // bytes or a search answer that cannot come from the bus is an adapter failure.
  tmex::ResetResult resetBatch(std::span<std::uint8_t> bytes,
                               std::optional<std::uint64_t> searchDirections,
                               SearchAnswer* searchAnswer);

  std::unique_ptr<SerialPort> port_;
  Ds2480bSettings settings_;
  Mode mode_ = Mode::Unknown;
  bool pulseOn_ = false;
  std::size_t owedPulseAnswers_ = 0;
  bool needsResync_ = false;
  bool vanished_ = false;
};

// Opens the adapter at request.devicePath with default settings. When the device cannot be
// opened, the path and the system's reason go to the library's diagnostics and the session start
// answers 0.
tmex::BusMasterOpening openDs2480bBusMaster(const tmex::PortRequest& request);
// The same with settings of one's own (tests choose short deadlines or flexible speed), and the
// function that opens the serial device (tests may wrap the port).
tmex::BusMasterFactory ds2480bFactory(const Ds2480bSettings& settings,
                                      SerialOpener open = &openSerialPort);

}  // namespace qtm614::ds2480b
