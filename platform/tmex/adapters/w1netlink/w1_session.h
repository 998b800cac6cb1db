#pragma once
// A session of port type 20: the eight entry points on one kernel w1 bus master.
//
// The kernel holds the bus lock only for the commands of one w1 message; its periodic search or
// its thermometer driver may use the bus between two of ours. So the addressing and the bytes
// that follow travel together: TMAccess and TMStrongAccess answer from a message of their own
// and leave their selection pending; the next TMTouchByte sends the reset, the selection again
// and its byte in one message. After Read Scratchpad (BEh) that message also reads the nine
// scratchpad bytes, and the next nine TMTouchByte(FFh) are answered from them. Any other call
// drops the pending selection and the read-ahead.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/tmex/adapters/w1netlink/w1_channel.h"
#include "platform/tmex/port_driver.h"
#include "platform/tmex/rom_id.h"

namespace qtm614::w1netlink {

class W1Session : public tmex::PortDriver {
 public:
  W1Session(std::unique_ptr<Channel> channel, std::uint32_t master);

  std::int16_t setup() override;
  std::int16_t rom(std::int16_t* romBuffer) override;
  std::int16_t strongAccess() override;
  std::int16_t access() override;
  std::int16_t touchByte(std::int16_t byte) override;
  std::int16_t oneWireLevel(std::int16_t operation, std::int16_t level,
                            std::int16_t prime) override;
  std::int16_t endSession() override;
  tmex::SearchOutcome search(bool alarmOnly) override;

 private:
  // TMAccess and TMStrongAccess both select with a search pass forced to the ROM.
  enum class Selection : std::uint8_t { None, ForcedSearch };

  void forget();
  std::vector<std::uint8_t> selectionBytes(Selection selection) const;
  bool selectionHeld(Selection selection, std::span<const std::uint8_t> readBack) const;
  // Reset and selection in one message: 1 selected, 0 not, or the error to answer.
  std::int16_t select(Selection selection);
  std::int16_t touchSelected(Selection selection, std::uint8_t byte);

  std::unique_ptr<Channel> channel_;
  std::uint32_t master_;
  tmex::RomId rom_ = 0;
  Selection pending_ = Selection::None;
  std::array<std::uint8_t, 9> readAhead_{};
  std::size_t readAheadNext_ = 0;
  std::size_t readAheadEnd_ = 0;
};

}  // namespace qtm614::w1netlink
