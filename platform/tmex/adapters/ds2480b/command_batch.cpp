#include "platform/tmex/adapters/ds2480b/command_batch.h"

#include "platform/tmex/adapters/ds2480b/ds2480b_protocol.h"

namespace qtm614::ds2480b {

void CommandBatch::enter(Mode wanted) {
  if (mode_ == wanted) return;
  // From an unknown mode, E3h is safe in both modes; data mode is then entered from command mode.
  if (mode_ == Mode::Unknown || wanted == Mode::Command) {
    bytes_.push_back(kSwitchToCommandMode);
    mode_ = Mode::Command;
  }
  if (wanted == Mode::Data) {
    bytes_.push_back(kSwitchToDataMode);
    mode_ = Mode::Data;
  }
}

std::size_t CommandBatch::command(std::uint8_t code, std::size_t answers) {
  enter(Mode::Command);
  bytes_.push_back(code);
  const std::size_t first = answers_;
  answers_ += answers;
  return first;
}

std::size_t CommandBatch::dataByte(std::uint8_t byte) {
  enter(Mode::Data);
  appendDataByte(bytes_, byte);
  return answers_++;
}

}  // namespace qtm614::ds2480b
