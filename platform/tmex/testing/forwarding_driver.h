/*
 * Hands each overridden call to the driver it owns and returns that driver's answer unchanged,
 * with no state besides that driver. A derived class calls the base method to go on to the real
 * driver. Calls the inner driver makes on itself do not come back through an override here.
 */
#pragma once
// A port driver that passes every call on to another: tests wrap a real driver in it and
// override only the calls they watch or change.

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/tmex/port_driver.h"

namespace qtm614::tmex::testing {

class ForwardingDriver : public PortDriver {
 public:
  // Takes ownership; inner must not be null, as the methods use it unchecked.
  explicit ForwardingDriver(std::unique_ptr<PortDriver> inner) : inner_(std::move(inner)) {}

  void opened(std::int32_t handle) override { inner_->opened(handle); }
  std::int16_t setup() override { return inner_->setup(); }
  std::int16_t rom(std::int16_t* romBuffer) override { return inner_->rom(romBuffer); }
  std::int16_t strongAccess() override { return inner_->strongAccess(); }
  std::int16_t access() override { return inner_->access(); }
  std::int16_t touchByte(std::int16_t byte) override { return inner_->touchByte(byte); }
  std::int16_t oneWireLevel(std::int16_t operation, std::int16_t level,
                            std::int16_t prime) override {
    return inner_->oneWireLevel(operation, level, prime);
  }
  std::int16_t endSession() override { return inner_->endSession(); }
  void released() override { inner_->released(); }
  SearchOutcome search(bool alarmOnly) override { return inner_->search(alarmOnly); }
  // pullUp goes through by reference, so what the inner driver writes reaches the caller.
  std::int16_t convertAll(bool& pullUp) override { return inner_->convertAll(pullUp); }
  std::int16_t readScratchpad(RomId rom, std::array<std::uint8_t, 9>& pad) override {
    return inner_->readScratchpad(rom, pad);
  }

 private:
  std::unique_ptr<PortDriver> inner_;
};

}  // namespace qtm614::tmex::testing
