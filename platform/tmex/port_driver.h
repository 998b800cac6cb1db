#pragma once
// A port driver works at the level of the entry points. The library's own port types are bus
// masters composed by the core (composed_driver.h); tests may register a driver of their own that
// answers the entry points directly (testing/scripted_port.h).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/tmex/port_request.h"
#include "platform/tmex/rom_id.h"

namespace qtm614::tmex {

// The chips a search found, or why it stopped.
struct SearchOutcome {
  // 1 the search ran to its end; 0 no device answered the reset; 2 the bus is shorted;
  // negative: an error code (-12 adapter failure, -3 not supported, -200 invalid session).
  std::int16_t status = 0;
  std::vector<RomId> roms;  // in the order found, each once
};

class PortDriver {
 public:
  virtual ~PortDriver() = default;
  // The session table tells the driver its handle once the session exists.
  virtual void opened(std::int32_t handle) { (void)handle; }
  virtual std::int16_t setup() = 0;
  virtual std::int16_t rom(std::int16_t* romBuffer) = 0;  // never null here
  virtual std::int16_t strongAccess() = 0;
  virtual std::int16_t access() = 0;
  virtual std::int16_t touchByte(std::int16_t byte) = 0;
  virtual std::int16_t oneWireLevel(std::int16_t operation, std::int16_t level,
                                    std::int16_t prime) = 0;
  // The session ends: end a strong pull-up that is still on and let go of the port. The driver is
  // destroyed right after.
  virtual std::int16_t endSession() = 0;
  // The session is ended by the library itself (a takeover of its port, the test reset): the
  // same as endSession unless a driver needs to tell the two apart.
  virtual void released() { endSession(); }
  virtual SearchOutcome search(bool alarmOnly) {
    (void)alarmOnly;
    return SearchOutcome{-3, {}};
  }

  // Optional parts of a round of conversions (temperature_round.h); -3 means "not offered" and
  // the round goes through the entry points instead.
  //
  // Reset, Skip ROM and Convert T to every chip at once, with the strong pull-up armed to follow
  // the command byte where the adapter can (pullUp then tells that it is on). 1 sent, 0 no
  // presence, 255 the bus was held low, -3 not offered, or an error code.
  virtual std::int16_t convertAll(bool& pullUp) {
    pullUp = false;
    return -3;
  }
  // Reset, Match ROM of rom, Read Scratchpad and its nine reads, as one block where the adapter
  // allows. 1 read (pad holds the nine bytes), 0 no presence, 255 the bus was held low, -3 not
  // offered, or an error code. The ROM loaded with TMRom stays as it was.
  virtual std::int16_t readScratchpad(RomId rom, std::array<std::uint8_t, 9>& pad) {
    (void)rom;
    (void)pad;
    return -3;
  }
};

// What a port factory hands back: a driver, or no driver and the value that the session start
// answers (0: port not available). handle > 0 asks for that handle instead of the next free one.
struct PortOpening {
  std::unique_ptr<PortDriver> driver;
  std::int32_t failure = 0;
  std::int32_t handle = 0;
};

using PortFactory = std::function<PortOpening(const PortRequest&)>;

}  // namespace qtm614::tmex
