#pragma once
// The entry points composed over a bus master: TMAccess is a reset and Match ROM, TMStrongAccess a
// reset and a search pass forced to the loaded ROM, and the strong pull-up is explicit state
// that any other bus traffic ends first.

#include <memory>

#include "platform/tmex/bus_master.h"
#include "platform/tmex/port_driver.h"

namespace qtm614::tmex {

class ComposedDriver : public PortDriver {
 public:
  explicit ComposedDriver(std::unique_ptr<BusMaster> master);

  std::int16_t setup() override;
  std::int16_t rom(std::int16_t* romBuffer) override;
  std::int16_t strongAccess() override;
  std::int16_t access() override;
  std::int16_t touchByte(std::int16_t byte) override;
  std::int16_t oneWireLevel(std::int16_t operation, std::int16_t level,
                            std::int16_t prime) override;
  std::int16_t endSession() override;
  SearchOutcome search(bool alarmOnly) override;
  std::int16_t convertAll(bool& pullUp) override;
  std::int16_t readScratchpad(RomId rom, std::array<std::uint8_t, 9>& pad) override;

 private:
  enum class Level : std::uint8_t { Normal, StrongPullUp, Break };
  enum class Armed : std::uint8_t { None, AfterNextBit, AfterNextByte };

  std::int16_t failed();         // -12, and remembers an adapter that has vanished
  std::int16_t ready();          // 0 when the adapter can be used, else the error to answer
  std::int16_t toNormalLevel();  // ends a pull-up or break: 0 or the error to answer
  std::int16_t beforeTraffic();  // ready() and toNormalLevel()
  std::int16_t touchArmedAfterBit(std::uint8_t byte);
  // Reset and bytes in one block; each byte is replaced by the one seen on the line. 1, 0 no
  // presence, 255 the line was held low (also when a byte came back other than sent where only
  // the master drives the line: the first `driven` bytes), or an error.
  std::int16_t resetAndBlock(std::span<std::uint8_t> bytes, std::size_t driven);

  std::unique_ptr<BusMaster> master_;
  RomId rom_ = 0;
  Level level_ = Level::Normal;
  Armed armed_ = Armed::None;
  bool detected_ = false;
  bool gone_ = false;
};

// A port factory that composes the driver over the bus masters of factory.
PortFactory composedPortFactory(BusMasterFactory factory);

}  // namespace qtm614::tmex
