#pragma once
// Small buses for exercising the emulated line driver on its own: one that records every slot and
// answers from a script, and one whose chips answer a ROM search.

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "tools/ds2480b-emulator/emulated_bus.h"

namespace qtm614::emulator {

class RecordingBus : public EmulatedBus {
 public:
  ResetOutcome outcome = ResetOutcome::Presence;
  std::deque<bool> reads;  // what 1 slots read, in turn; a 1 once the script runs out
  std::vector<std::pair<bool, bool>> slots;  // value written, pull-up armed after it
  int resets = 0;
  int pullUpStarts = 0;
  int pullUpEnds = 0;

  ResetOutcome reset() override {
    ++resets;
    return outcome;
  }
  bool touchBit(bool value, bool strongPullUpAfter) override {
    slots.emplace_back(value, strongPullUpAfter);
    if (!value) return false;
    if (reads.empty()) return true;
    const bool read = reads.front();
    reads.pop_front();
    return read;
  }
  void strongPullUpStarted() override { ++pullUpStarts; }
  void strongPullUpEnded() override { ++pullUpEnds; }

  // The byte formed by the last eight slots, least significant bit first.
  std::uint8_t lastByteWritten() const {
    unsigned byte = 0;
    for (std::size_t i = 0; i < 8; ++i) {
      if (slots[slots.size() - 8 + i].first) byte |= 1u << i;
    }
    return static_cast<std::uint8_t>(byte);
  }
};

// Chips that know only Search ROM: after a reset they take a command byte, and on F0h they answer
// every ROM bit as bit, complement, then follow the direction written.
class SearchBus : public EmulatedBus {
 public:
  explicit SearchBus(std::vector<std::uint64_t> roms) : roms_(std::move(roms)) {}

  ResetOutcome reset() override {
    active_ = roms_;
    commandBits_ = 0;
    command_ = 0;
    bit_ = 0;
    phase_ = 0;
    return roms_.empty() ? ResetOutcome::NoPresence : ResetOutcome::Presence;
  }

  bool touchBit(bool value, bool) override {
    if (commandBits_ < 8) {
      if (value) command_ = static_cast<std::uint8_t>(command_ | (1u << commandBits_));
      ++commandBits_;
      return value;
    }
    if (command_ != 0xF0 || bit_ >= 64) return value;
    if (phase_ < 2) {
      bool level = value;
      for (std::uint64_t rom : active_) {
        const bool romBit = ((rom >> bit_) & 1u) != 0;
        if ((phase_ == 0 ? romBit : !romBit) == false) level = false;
      }
      ++phase_;
      return level;
    }
    std::vector<std::uint64_t> kept;
    for (std::uint64_t rom : active_) {
      if ((((rom >> bit_) & 1u) != 0) == value) kept.push_back(rom);
    }
    active_ = kept;
    phase_ = 0;
    ++bit_;
    return value;
  }

  void strongPullUpStarted() override {}
  void strongPullUpEnded() override {}

 private:
  std::vector<std::uint64_t> roms_;
  std::vector<std::uint64_t> active_;
  int commandBits_ = 8;
  std::uint8_t command_ = 0;
  int bit_ = 0;
  int phase_ = 0;
};

// A line driver whose read path is stuck high: every slot reads 1 whatever the chips do, so the
// echo of a byte with 0 bits cannot be right. Resets and pull-ups reach the bus behind it.
class StuckHighBus : public EmulatedBus {
 public:
  explicit StuckHighBus(EmulatedBus& inner) : inner_(inner) {}

  ResetOutcome reset() override { return inner_.reset(); }
  bool touchBit(bool value, bool strongPullUpAfter) override {
    inner_.touchBit(value, strongPullUpAfter);
    return true;
  }
  void strongPullUpStarted() override { inner_.strongPullUpStarted(); }
  void strongPullUpEnded() override { inner_.strongPullUpEnded(); }

 private:
  EmulatedBus& inner_;
};

}  // namespace qtm614::emulator
