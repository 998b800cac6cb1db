/*
 * Runs the measuring rounds on one adapter: it opens a session, finds the thermometers or takes
 * the given ones, then reads them on a schedule and hands each result to the sinks. session_ ties
 * the steps together: a failure sets it to 0, and the next round tries to start a new session
 * before anything else. Only a failure to open at the start ends the run with an error; later ones
 * are logged and published as readings.
 */
#include "tools/qtm614-log/logger.h"

#include <algorithm>
#include <string>

#include "platform/clock/clock.h"
#include "platform/csvlog/readings_csv.h"
#include "platform/tmex/network_search.h"
#include "platform/tmex/registry.h"
#include "platform/tmex/result_codes.h"
#include "platform/tmex/temperature_round.h"
#include "platform/tmex/tmex_api.h"
#include "tools/qtm614-log/log_main.h"
#include "tools/qtm614-log/logged_reading.h"
#include "tools/qtm614-log/schedule.h"
#include "tools/qtm614-scan/scan.h"

namespace qtm614::logger {
namespace {

using tmex::RomId;

// The longest nap while waiting for the next round: how soon a stop is seen.
constexpr std::uint32_t kNapMs = 100;

class Run {
 public:
  // Keeps references only, so the settings must outlive the Run.
  explicit Run(const RunSettings& s) : s_(s), o_(s.options) {}

  int run() {
    // Has to come before the first session, which names the port by number and type alone.
    if (!o_.devicePath.empty()) tmex::bindPortPath(o_.portType, o_.portNum, o_.devicePath);
    if (const int status = openFirstSession(); status != kExitOk) return status;
    if (!o_.chips.empty()) {
      chips_ = o_.chips;
    } else {
      search(true);
    }
    runRounds();
    // An adapter failure in the last round has already ended the session and left 0 here.
    if (session_ > 0) TMEndSession(session_);
    for (ReadingSink* sink : s_.sinks) sink->close();
    s_.log("stopped");
    return kExitOk;
  }

 private:
  bool stopping() const { return s_.stopRequested && s_.stopRequested(); }

  std::string where() const {
    if (!o_.devicePath.empty()) return o_.devicePath;
    return "port " + std::to_string(o_.portNum) + " of type " + std::to_string(o_.portType);
  }

  // The first session: a port that cannot be opened or an adapter that does not answer ends
  // the run; a shorted bus is logged and the rounds report it.
  int openFirstSession() {
    const std::int32_t h = TMExtendedStartSession(o_.portNum, o_.portType, nullptr);
    if (h == tmex::kNoDriver) {
      s_.log("no driver for port type " + std::to_string(o_.portType));
      return kExitFailed;
    }
    if (h <= 0) {
      std::string text = where() + " is not available";
      const tmex::AdapterDescriptor* adapter = tmex::findAdapter(o_.portType);
      if (adapter != nullptr && o_.devicePath.empty()) {
        text += std::string(" (type ") + std::to_string(o_.portType) + " takes " +
                std::string(adapter->numbers) + ")";
      }
      if (h < 0) text += ", error " + std::to_string(h);
      s_.log(text);
      return kExitFailed;
    }
    const std::int16_t setup = TMSetup(h);
    if (setup == tmex::kSetupReady || setup == tmex::kSetupShorted) {
      if (setup == tmex::kSetupShorted) s_.log(where() + ": the 1-Wire bus is shorted");
      session_ = h;
      return kExitOk;
    }
    s_.log(where() + ": " +
           (setup == tmex::kSetupNoAdapter ? std::string("no adapter answered")
                                           : "set-up failed, error " + std::to_string(setup)));
    // The handle was never stored in session_, so nothing else would end it.
    TMEndSession(h);
    return kExitFailed;
  }

  // A new session after an adapter failure; told once per outage.
  bool reopen() {
    const std::int32_t h = TMExtendedStartSession(o_.portNum, o_.portType, nullptr);
    // Set-up is tried only on a valid handle; the 0 is a filler, as the next test checks the
    // handle first.
    const std::int16_t setup = h > 0 ? TMSetup(h) : std::int16_t{0};
    if (h > 0 && (setup == tmex::kSetupReady || setup == tmex::kSetupShorted)) {
      session_ = h;
      s_.log(where() + ": new session started");
      reopenFailing_ = false;
      return true;
    }
    if (h > 0) TMEndSession(h);
    // reopenFailing_ keeps this to one message per outage; a success clears it, so the next outage
    // is told again.
    if (!reopenFailing_) {
      s_.log(where() + ": a new session cannot be started yet (" +
             (h <= 0 ? "the port is not available" : "no adapter answered") +
             "); trying again before each round");
    }
    reopenFailing_ = true;
    return false;
  }

  void endSessionAfterFailure(std::int16_t code) {
    s_.log(where() + ": the adapter failed (error " + std::to_string(code) +
           "); the session ends, a new one starts before the next round");
    TMEndSession(session_);
    // Marks that there is no session: round() sees it and calls reopen().
    session_ = 0;
  }

  // Search; chips once found stay in the rounds (a chip that went away is logged as absent).
  void search(bool first) {
    const tmex::SearchOutcome found = tmex::searchNetwork(session_);
    // Noted before the outcome is looked at, so a failed search also restarts the rescan interval.
    lastSearchMicros_ = steadyMicros();
    searched_ = true;
    if (found.status == tmex::kSetupShorted) {
      if (first) s_.log(where() + ": search: the 1-Wire bus is shorted");
      return;
    }
    if (found.status < 0) {
      s_.log(where() + ": search failed, error " + std::to_string(found.status));
      if (found.status == tmex::kAdapterFailure) endSessionAfterFailure(found.status);
      return;
    }
    for (const RomId rom : found.roms) {
      const std::uint8_t family = tmex::romFamily(rom);
      if (std::find(chips_.begin(), chips_.end(), rom) != chips_.end()) continue;
      // others_ remembers chips that are not thermometers, so that each is logged once and not at
      // every rescan.
      if (std::find(others_.begin(), others_.end(), rom) != others_.end()) continue;
      if (!tmex::isThermometer(family)) {
        others_.push_back(rom);
        s_.log("found " + tmex::romToHex(rom) + " (" + scan::familyName(family) +
               "), not a thermometer: not read");
        continue;
      }
      chips_.push_back(rom);
      s_.log(std::string(first ? "found " : "new chip ") + tmex::romToHex(rom) + " (" +
             scan::familyName(family) + ")");
    }
    if (first && chips_.empty()) {
      s_.log("no thermometer found on " + where() + "; searching again before each round");
    } else if (first) {
      s_.log(std::to_string(chips_.size()) + " thermometer(s) to read every " +
             std::to_string(o_.everySeconds) + " s");
    }
  }

  // Chips given as options rule out searching. With no chip known yet a search is due before each
  // round; otherwise only after rescanSeconds, where 0 means never again.
  bool searchDue() const {
    if (!o_.chips.empty() || session_ <= 0) return false;
    if (chips_.empty() || !searched_) return true;
    if (o_.rescanSeconds == 0) return false;
    return steadyMicros() - lastSearchMicros_ >=
           static_cast<std::int64_t>(o_.rescanSeconds) * 1'000'000;
  }

  void publish(const tmex::ChipReading& chip, const std::string& timestamp) {
    const LoggedReading reading = loggedReading(chip, timestamp);
    for (ReadingSink* sink : s_.sinks) sink->publish(reading);
  }

  // The order matters: a session is needed to search, and the time stamp is taken after both,
  // since they may take a while.
  void round() {
    if (session_ <= 0) reopen();
    if (searchDue()) search(false);
    // When the conversion starts, which is when the chips sample the temperature.
    const std::string timestamp = csvlog::isoTimestampUtc(s_.utcMillis());
    // Tested after the search, which may itself have ended the session.
    if (session_ <= 0) {
      // No session: every known chip's reading is an adapter failure this round.
      for (const RomId rom : chips_) {
        tmex::ChipReading chip;
        chip.rom = rom;
        chip.status = tmex::ChipStatus::Adapter;
        publish(chip, timestamp);
      }
      return;
    }
    tmex::RoundOptions options;
    options.conversionMs = o_.conversionMs;
    // Lets the reading see a stop request during the round, not only between rounds.
    options.stopRequested = [this] { return stopping(); };
    const tmex::RoundResult result = tmex::readTemperatures(session_, chips_, options);
    std::int16_t failure = 0;
    for (const tmex::ChipReading& chip : result.chips) {
      publish(chip, timestamp);
      if (chip.status == tmex::ChipStatus::Adapter && failure == 0) {
        // A chip without a code of its own gets the general one, so that failure is non-zero and
        // the session does end.
        failure = chip.code != 0 ? chip.code : tmex::kAdapterFailure;
      }
    }
    // Ended only after the loop, so that each chip's result is published first.
    if (failure != 0) endSessionAfterFailure(failure);
  }

  // Waits until the steady time, in naps, so that a stop ends the wait soon.
  void waitUntil(std::int64_t micros) {
    while (!stopping()) {
      const std::int64_t left = micros - steadyMicros();
      if (left <= 0) return;
      // Rounded up to whole milliseconds: 250 microseconds left give 1 ms, where rounding down
      // would give naps of 0 and a busy loop. With 250 ms left the nap is cut to 100 ms.
      sleepMs(static_cast<std::uint32_t>(std::min<std::int64_t>((left + 999) / 1000, kNapMs)));
    }
  }

  void runRounds() {
    const std::int64_t period = static_cast<std::int64_t>(o_.everySeconds) * 1'000'000;
    const std::int64_t first = steadyMicros();
    std::uint64_t index = 0;
    for (std::uint64_t done = 0; !stopping(); ++done) {
      // done counts the rounds really run, and the limit applies to it; index is the place in the
      // schedule and is set by nextRound().
      if (s_.maxRounds != 0 && done >= s_.maxRounds) return;
      const std::int64_t began = steadyMicros();
      round();
      for (ReadingSink* sink : s_.sinks) sink->roundEnded();
      // A stop during the round leaves here, before a round cut short could be reported as an
      // overrun.
      if (stopping()) return;
      const NextRound next = nextRound(first, period, index, steadyMicros());
      if (next.overran) {
        s_.log("a round took " + std::to_string((steadyMicros() - began) / 1000) +
               " ms, longer than --every " + std::to_string(o_.everySeconds) +
               " s: the next starts at once" +
               (next.skipped > 0 ? " (" + std::to_string(next.skipped) + " round(s) skipped)"
                                 : std::string()));
      }
      index = next.index;
      waitUntil(next.startMicros);
    }
  }

  const RunSettings& s_;
  const LogOptions& o_;
  std::int32_t session_ = 0;
  std::vector<RomId> chips_;
  std::vector<RomId> others_;
  bool searched_ = false;
  std::int64_t lastSearchMicros_ = 0;
  bool reopenFailing_ = false;
};

}  // namespace

// The temporary Run lives until run() has returned, and each call starts with no session and no
// known chips.
int runLogger(const RunSettings& settings) { return Run(settings).run(); }

}  // namespace qtm614::logger
