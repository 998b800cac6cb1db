#pragma once
// A DS2480B on the master side of a pseudo-terminal: a host opens the slave path as it would open
// a serial adapter. A thread of its own reads the host's bytes and answers them; optionally the
// line is paced at the adapter's baud rate.
//
// The line has two rates, as a real one does: the adapter's (9600 baud until a baud change) and
// the host's, the speed the host set on the terminal. Where they differ when a byte is read or an
// answer written, the byte arrives as garbage (garbledByte): a host that changes the adapter's
// rate and forgets its own line gets nothing it can use. The terminal starts at 9600 baud.
//
// A pseudo-terminal carries no break: the adapter keeps its mode, its parameters and its rate
// from one host session to the next, and a host that relies on a break to reset it must resync
// by command instead.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/ds2480b-emulator/ds2480b_model.h"
#include "tools/ds2480b-emulator/emulated_bus.h"

namespace qtm614::emulator {

// How the host finds the adapter: fresh from power-up, or as another program left it (calibrated,
// in data mode, with the search accelerator on).
enum class StartState : std::uint8_t { PowerUp, DataModeWithAccelerator };

struct PtyEmulatorOptions {
  StartState start = StartState::PowerUp;
  // Pace the line: every byte in either direction takes 10 bit times at the adapter's rate
  // (1.04 ms at 9600 baud).
  bool paced = false;
  // A symbolic link made to the slave path (an existing link there is replaced; any other file
  // is left alone and the start fails). Empty: none.
  std::string linkPath;
};

// What crossed the line, seen from the emulator.
struct LineCounters {
  std::uint64_t bytesIn = 0;
  std::uint64_t bytesOut = 0;
  std::uint64_t reads = 0;       // chunks the host's writes arrived in
  std::uint64_t garbledIn = 0;   // host bytes read while the two rates differed
  std::uint64_t garbledOut = 0;  // answers written while they differed
  std::uint64_t dropped = 0;     // answers the terminal refused for good
};

// What the emulator does after writing answers to the terminal: written is what write() returned,
// error the errno it left, which means something only when written is negative.
enum class AfterWrite : std::uint8_t {
  Sent,               // written bytes went out; the rest wait for their turn
  WaitUntilWritable,  // nothing went out: poll for room before trying again
  Retry,              // interrupted: try again at once
  Drop,               // the terminal cannot take them at all
};
AfterWrite afterWrite(ssize_t written, int error);

class PtyEmulator {
 public:
  // Starts answering at once. On failure returns null and sets *error to the reason.
  static std::unique_ptr<PtyEmulator> start(EmulatedBus& bus, const PtyEmulatorOptions& options,
                                            std::string* error);
  // Stops the thread, closes both ends (the host then sees the device vanish) and removes the
  // link it made.
  ~PtyEmulator();
  PtyEmulator(const PtyEmulator&) = delete;
  PtyEmulator& operator=(const PtyEmulator&) = delete;

  const std::string& slavePath() const { return slavePath_; }

  // A silent emulator reads and drops everything and answers nothing: an adapter that died.
  void setSilent(bool silent);
  // Falls silent once this many more bytes have arrived.
  void silenceAfter(std::uint64_t bytes);

  // One stray byte before the answers of each of the next `passes` accelerated search passes
  // (Ds2480bModel::spoilSearchAnswers).
  void spoilSearchAnswers(std::uint8_t stray, unsigned passes);

  // Runs fn while the emulator is between bytes, so that it may look at the bus and its chips.
  void inspect(const std::function<void()>& fn) const;

  Ds2480bCounters chipCounters() const;
  LineCounters lineCounters() const;
  bool inDataMode() const;
  bool pulseRunning() const;

 private:
  PtyEmulator(EmulatedBus& bus, const PtyEmulatorOptions& options);
  void run();
  void takeBytes(const std::uint8_t* bytes, std::size_t count);
  void sendDueAnswers();
  // How long until an answer or a timed pulse is due; nothing when neither is pending.
  std::optional<std::int64_t> waitMicros() const;
  std::int64_t nowMicros() const;
  // The host's rates now, from the terminal's settings: what it sends at and what it reads at.
  unsigned hostSendRate() const;
  unsigned hostReceiveRate() const;
  std::int64_t byteTimeMicros(unsigned rate) const;

  struct Scheduled {
    std::uint8_t byte;
    std::int64_t dueMicros;
    unsigned rate;  // the adapter's rate when it answered
  };

  EmulatedBus& bus_;
  PtyEmulatorOptions options_;
  int master_ = -1;
  int slave_ = -1;  // held open so the master never sees the host's close as a hang-up
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::string slavePath_;
  bool linked_ = false;

  mutable std::mutex mutex_;  // guards everything below
  Ds2480bModel model_;
  LineCounters line_;
  std::vector<Scheduled> outgoing_;
  std::int64_t rxFreeMicros_ = 0;  // when the incoming line is free for the next byte
  std::int64_t txFreeMicros_ = 0;  // when the outgoing line is free for the next answer
  bool writeBlocked_ = false;
  bool silent_ = false;
  std::uint64_t silenceCountdown_ = 0;  // 0: none armed
  bool stopping_ = false;

  std::thread thread_;
};

}  // namespace qtm614::emulator
