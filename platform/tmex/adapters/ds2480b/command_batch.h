#pragma once
// One write to a DS2480B and the answers it brings back. The batch follows the adapter's mode
// (command or data) so that a mode switch is sent only where the next byte needs another mode,
// and it counts the answers so that a caller reads them all with one read.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qtm614::ds2480b {

// Unknown: after an error; the next byte first forces a known mode.
enum class Mode : std::uint8_t { Command, Data, Unknown };

class CommandBatch {
 public:
  explicit CommandBatch(Mode startMode) : mode_(startMode) {}

  // Appends a command byte (switching to command mode first if needed) that brings `answers`
  // answer bytes. Returns the index of its first answer.
  std::size_t command(std::uint8_t code, std::size_t answers);
  // Appends a byte for the bus in data mode; it brings one answer, the byte seen on the bus.
  // Returns the index of that answer.
  std::size_t dataByte(std::uint8_t byte);

  // Leaves the adapter in command mode at the end of the batch.
  void switchToCommandMode() { enter(Mode::Command); }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::size_t answerCount() const { return answers_; }
  Mode mode() const { return mode_; }
  bool empty() const { return bytes_.empty(); }

 private:
  void enter(Mode wanted);

  Mode mode_;
  std::vector<std::uint8_t> bytes_;
  std::size_t answers_ = 0;
};

}  // namespace qtm614::ds2480b
