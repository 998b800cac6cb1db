#pragma once
// The bus-master interface: the primitives an adapter offers. The library core builds the entry
// points on top of them (a Match ROM from bytes, a search pass from bit triplets, ...), so an
// adapter only moves bits, bytes and line levels.
//
// How an adapter plugs in (for example platform/tmex/adapters/ds2480b):
//  - Implement BusMaster in its own folder and static library. The library may include the
//    header-only files of platform/tmex (this one, adapter_descriptor.h, port_request.h,
//    rom_id.h, crc8.h, result_codes.h) and link qtm614_tmex_diagnostics, but must not link
//    qtm614_tmex itself, since qtm614_tmex links the adapters.
//  - Offer one function of the shape BusMasterFactory (below), for example
//      BusMasterOpening openDs2480bBusMaster(const PortRequest& request);
//    It opens request.devicePath (the bound path of the port number, or the one the descriptor's
//    path rule gives) and returns the adapter, or no adapter and failure 0 when the port cannot
//    be opened (the session start then answers 0; the reason goes to reportDiagnostic).
//  - Export one AdapterDescriptor (adapter_descriptor.h): port type, name, the factory and the
//    device-path rule. Add its line to the table of each system it serves
//    (platform/tmex/adapter_table_posix.cpp, adapter_table_windows.cpp), and add the folder and
//    its link to platform/tmex/CMakeLists.txt.
//
// Calls come from one thread, one at a time. None of them may block without a deadline.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "platform/tmex/port_request.h"

namespace qtm614::tmex {

// How an operation ended.
enum class Outcome : std::uint8_t {
  Ok,
  Short,           // the bus was held low (shorted) during the operation
  NotSupported,    // this adapter cannot do it (the entry point answers -3)
  AdapterFailure,  // I/O error, time-out or unexpected answer (-12)
};

// What a reset found.
enum class ResetResult : std::uint8_t {
  Presence,        // at least one presence pulse
  AlarmPresence,   // presence, and the adapter reports an alarming device
  NoPresence,      // an empty bus
  Short,           // the line stayed low
  AdapterFailure,  // the adapter did not answer properly (-12)
};

struct BitAnswer {
  Outcome outcome = Outcome::Ok;
  bool value = true;  // the bit sampled on the line during the slot
};

struct ByteAnswer {
  Outcome outcome = Outcome::Ok;
  std::uint8_t value = 0xFF;  // the byte sampled on the line, least significant bit first
};

// Adapter result of an accelerated search pass (see BusMaster::searchPass). ROM bit n is bit n of
// a 64-bit value: bit 0 is the least significant bit of the family byte, which travels first.
struct SearchPassAnswer {
  ResetResult reset = ResetResult::NoPresence;
  Outcome outcome = Outcome::Ok;  // of the 64 triplets, when the reset saw a presence pulse
  std::uint64_t conflicts = 0;    // bit n set: both reads of bit n gave 0, or both gave 1
  std::uint64_t path = 0;         // bit n: the direction bit actually written for ROM bit n
};

class BusMaster {
 public:
  virtual ~BusMaster() = default;

  // Finds the adapter and makes it ready (TMSetup). Ok, or AdapterFailure when no adapter
  // answered. May be called again on a session that is already set up.
  virtual Outcome detect() = 0;

  // A reset pulse and the presence detect.
  virtual ResetResult reset() = 0;

  // One time slot: writes bit (true = write 1, which is also a read slot) and returns the bit
  // sampled. With strongPullUpAfter the strong pull-up starts right after this slot, with no
  // gap (armed inside the adapter before the slot is sent); it lasts until endStrongPullUp().
  virtual BitAnswer touchBit(bool bit, bool strongPullUpAfter) = 0;

  // Eight slots, least significant bit first; the byte seen on the line comes back. With
  // strongPullUpAfter the strong pull-up starts right after the last slot (armed beforehand).
  // Outcome::Short when the line was held low during the byte.
  virtual ByteAnswer touchByte(std::uint8_t byte, bool strongPullUpAfter) = 0;

  // Strong pull-up from now on, until endStrongPullUp().
  virtual Outcome strongPullUpNow() = 0;

  // Back to the normal (weak pull-up) level. Ok also when no pull-up was on.
  virtual Outcome endStrongPullUp() = 0;

  // Holds the line low (a break) until endStrongPullUp(). Most adapters cannot.
  virtual Outcome breakNow() { return Outcome::NotSupported; }

  // A reset followed by bytes, each byte replaced by the byte seen on the line. The core uses
  // it for TMAccess (reset, Match ROM, 8 ROM bytes); an adapter may send all of it in one write.
  // The bytes may be sent even when no presence was seen; the core ignores them then.
  virtual ResetResult resetAndSend(std::span<std::uint8_t> bytes, Outcome& bytesOutcome) {
    bytesOutcome = Outcome::Ok;
    const ResetResult r = reset();
    if (r == ResetResult::Short || r == ResetResult::AdapterFailure) return r;
    for (std::uint8_t& b : bytes) {
      const ByteAnswer a = touchByte(b, false);
      b = a.value;
      if (a.outcome != Outcome::Ok) {
        bytesOutcome = a.outcome;
        break;
      }
    }
    return r;
  }

  // Optional accelerated search pass: reset, the ROM command (F0h search or ECh alarm search) and
  // 64 triplets done by the adapter itself. At a conflict the adapter writes bit n of directions;
  // elsewhere it writes the bit that was read. After a read of two 1 bits (no device answered)
  // it writes 1 from there on, so path and conflicts both have bit 63 set: the core treats that
  // as a failed pass. std::nullopt means "not offered": the core then runs the triplets itself
  // with touchBit.
  virtual std::optional<SearchPassAnswer> searchPass(std::uint8_t romCommand,
                                                     std::uint64_t directions) {
    (void)romCommand;
    (void)directions;
    return std::nullopt;
  }

  // Hook for an adapter that has gone away for good (unplugged, closed by the other end): when
  // this answers true after a failure, the core answers -12 to every later call of the session
  // without calling the adapter again. A new session opens the adapter afresh.
  virtual bool vanished() const { return false; }
};

// What a bus-master factory hands back: the adapter, or no adapter and the value that the session
// start answers (0: port not available).
struct BusMasterOpening {
  std::unique_ptr<BusMaster> master;
  std::int32_t failure = 0;
};

using BusMasterFactory = std::function<BusMasterOpening(const PortRequest&)>;

}  // namespace qtm614::tmex
