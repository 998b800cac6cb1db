#pragma once
// A SerialPort wired straight to an emulated DS2480B, with no terminal and no time: a write runs
// the emulator at once, a read takes what it answered or times out at once. It records every
// write and read, and can play a silent, vanished or garbling device.

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/tmex/adapters/ds2480b/serial_port.h"
#include "tools/ds2480b-emulator/ds2480b_model.h"

namespace qtm614::ds2480b {

struct LoopbackLine {
  explicit LoopbackLine(emulator::EmulatedBus& bus) : model(bus) {}

  emulator::Ds2480bModel model;
  std::deque<std::uint8_t> pending;  // answers not yet read
  std::vector<std::vector<std::uint8_t>> writes;
  std::vector<std::size_t> reads;  // sizes asked for
  int breaks = 0;
  bool breakResetsChip = true;       // false: like a pseudo-terminal, where a break does not arrive
  bool silent = false;               // answers nothing
  bool closed = false;               // the device has gone
  bool holdBackNextAnswers = false;  // the next write's answers arrive only with the write after
  std::vector<std::uint8_t> heldBack;
  int garbleNextAnswer = -1;       // >= 0: that many answers pass, then one comes garbled
  std::uint8_t garbleMask = 0x01;  // the bits flipped in it
  std::int64_t nowMicros = 0;
  std::vector<unsigned> lineRates;  // every switch of the host's line speed

  std::vector<std::uint8_t> allWritten() const {
    std::vector<std::uint8_t> bytes;
    for (const auto& w : writes) bytes.insert(bytes.end(), w.begin(), w.end());
    return bytes;
  }
};

class LoopbackSerialPort : public SerialPort {
 public:
  explicit LoopbackSerialPort(LoopbackLine& line) : line_(line) {}

  IoStatus write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds) override {
    if (line_.closed) return IoStatus::Closed;
    line_.writes.emplace_back(bytes.begin(), bytes.end());
    std::vector<std::uint8_t> answers;
    for (std::uint8_t b : bytes) line_.model.receive(b, line_.nowMicros, answers);
    if (line_.silent) return IoStatus::Ok;
    line_.pending.insert(line_.pending.end(), line_.heldBack.begin(), line_.heldBack.end());
    line_.heldBack.clear();
    if (line_.holdBackNextAnswers) {
      line_.holdBackNextAnswers = false;
      line_.heldBack = answers;
      return IoStatus::Ok;
    }
    for (std::uint8_t a : answers) {
      if (line_.garbleNextAnswer == 0) a ^= line_.garbleMask;
      if (line_.garbleNextAnswer >= 0) --line_.garbleNextAnswer;
      line_.pending.push_back(a);
    }
    return IoStatus::Ok;
  }

  IoStatus read(std::span<std::uint8_t> bytes, std::chrono::milliseconds) override {
    if (line_.closed) return IoStatus::Closed;
    line_.reads.push_back(bytes.size());
    if (line_.pending.size() < bytes.size()) {
      line_.pending.clear();
      return IoStatus::TimedOut;
    }
    for (std::uint8_t& b : bytes) {
      b = line_.pending.front();
      line_.pending.pop_front();
    }
    return IoStatus::Ok;
  }

  IoStatus discardFor(std::chrono::milliseconds) override {
    if (line_.closed) return IoStatus::Closed;
    line_.pending.clear();
    return IoStatus::Ok;
  }

  void flush() override { line_.pending.clear(); }

  void sendBreak() override {
    ++line_.breaks;
    if (line_.breakResetsChip) line_.model.powerUp();
  }

  IoStatus setLineRate(unsigned baud) override {
    if (line_.closed) return IoStatus::Closed;
    line_.lineRates.push_back(baud);
    return IoStatus::Ok;
  }

 private:
  LoopbackLine& line_;
};

}  // namespace qtm614::ds2480b
