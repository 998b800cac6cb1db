#include "platform/tmex/rom_search.h"

#include <algorithm>

#include "platform/tmex/result_codes.h"

namespace qtm614::tmex {
namespace {

constexpr std::uint64_t bitOf(int n) { return std::uint64_t{1} << n; }

PassEnd fromReset(ResetResult r) {
  switch (r) {
    case ResetResult::Short:
      return PassEnd::Shorted;
    case ResetResult::AdapterFailure:
      return PassEnd::AdapterFailure;
    default:
      return PassEnd::NoPresence;
  }
}

bool present(ResetResult r) {
  return r == ResetResult::Presence || r == ResetResult::AlarmPresence;
}

PassEnd fromOutcome(Outcome o) {
  return o == Outcome::Short ? PassEnd::Shorted : PassEnd::AdapterFailure;
}

// A ROM that a complete pass can give: its CRC fits and its family is not 00h.
bool possibleRom(RomId rom) { return romCrcValid(rom) && romFamily(rom) != 0; }

int highestZeroConflict(std::uint64_t conflicts, std::uint64_t path) {
  const std::uint64_t zeroTaken = conflicts & ~path;
  for (int n = 63; n >= 0; --n) {
    if ((zeroTaken & bitOf(n)) != 0) return n;
  }
  return -1;
}

// The adapter's own pass. forced: the ROM must come back exactly.
PassResult acceleratedPass(const SearchPassAnswer& a, bool forced, std::uint64_t directions) {
  PassResult result;
  if (!present(a.reset)) {
    result.end = fromReset(a.reset);
    return result;
  }
  if (a.outcome != Outcome::Ok) {
    result.end = fromOutcome(a.outcome);
    return result;
  }
  const bool noAnswer = (a.path & a.conflicts & bitOf(63)) != 0;
  result.path = a.path;
  result.lastZeroConflict = highestZeroConflict(a.conflicts, a.path);
  result.end = noAnswer || (forced && a.path != directions) ? PassEnd::NoAnswer : PassEnd::Complete;
  return result;
}

// The triplets done here, bit by bit.
PassResult tripletPass(BusMaster& master, std::uint8_t romCommand, std::uint64_t directions,
                       bool forced) {
  PassResult result;
  const ResetResult r = master.reset();
  if (!present(r)) {
    result.end = fromReset(r);
    return result;
  }
  const ByteAnswer command = master.touchByte(romCommand, false);
  if (command.outcome != Outcome::Ok) {
    result.end = fromOutcome(command.outcome);
    return result;
  }
  for (int n = 0; n < 64; ++n) {
    const BitAnswer a = master.touchBit(true, false);
    if (a.outcome != Outcome::Ok) return PassResult{fromOutcome(a.outcome), result.path, -1};
    const BitAnswer b = master.touchBit(true, false);
    if (b.outcome != Outcome::Ok) return PassResult{fromOutcome(b.outcome), result.path, -1};
    const bool wanted = (directions & bitOf(n)) != 0;
    bool direction = false;
    if (a.value && b.value) {
      result.end = PassEnd::NoAnswer;
      return result;
    }
    if (a.value != b.value) {
      direction = a.value;
      // Every remaining device has the other value: the forced chip is not among them.
      if (forced && direction != wanted) {
        result.end = PassEnd::NoAnswer;
        return result;
      }
    } else {
      direction = wanted;
      if (!direction) result.lastZeroConflict = n;
    }
    const BitAnswer w = master.touchBit(direction, false);
    if (w.outcome != Outcome::Ok) return PassResult{fromOutcome(w.outcome), result.path, -1};
    if (direction) result.path |= bitOf(n);
  }
  result.end = PassEnd::Complete;
  return result;
}

PassResult pass(BusMaster& master, std::uint8_t romCommand, std::uint64_t directions, bool forced) {
  if (const auto a = master.searchPass(romCommand, directions)) {
    return acceleratedPass(*a, forced, directions);
  }
  return tripletPass(master, romCommand, directions, forced);
}

}  // namespace

std::uint64_t searchDirections(int lastDiscrepancy, RomId previous) {
  if (lastDiscrepancy < 0) return 0;
  const std::uint64_t below = lastDiscrepancy == 0 ? 0 : previous & (bitOf(lastDiscrepancy) - 1);
  return below | bitOf(lastDiscrepancy);
}

PassResult searchPass(BusMaster& master, std::uint8_t romCommand, std::uint64_t directions) {
  return pass(master, romCommand, directions, false);
}

PassResult verifyPass(BusMaster& master, RomId rom) { return pass(master, kSearchRom, rom, true); }

SearchRun searchAll(BusMaster& master, std::uint8_t romCommand) {
  SearchRun run;
  int lastDiscrepancy = -1;
  RomId previous = 0;
  // Each pass ends a branch of the ROM tree; a bus that changes under the search cannot loop.
  for (int passes = 0; passes < 4096; ++passes) {
    const std::uint64_t directions = searchDirections(lastDiscrepancy, previous);
    PassResult p = searchPass(master, romCommand, directions);
    // A complete pass saw a presence pulse, so a ROM that cannot be one was spoiled on its way
    // (a stray byte in the adapter's answers): the pass once more, and then a failure, never an
    // empty bus.
    if (p.end == PassEnd::Complete && !possibleRom(p.path)) {
      p = searchPass(master, romCommand, directions);
      if (p.end == PassEnd::Complete && !possibleRom(p.path)) {
        run.status = kAdapterFailure;
        return run;
      }
    }
    switch (p.end) {
      case PassEnd::Shorted:
        run.status = kSetupShorted;
        return run;
      case PassEnd::AdapterFailure:
        run.status = kAdapterFailure;
        return run;
      case PassEnd::NoPresence:
      case PassEnd::NoAnswer:
        run.status = run.roms.empty() ? 0 : 1;
        return run;
      case PassEnd::Complete:
        break;
    }
    if (std::find(run.roms.begin(), run.roms.end(), p.path) == run.roms.end()) {
      run.roms.push_back(p.path);
    }
    if (p.lastZeroConflict < 0) break;
    lastDiscrepancy = p.lastZeroConflict;
    previous = p.path;
  }
  run.status = 1;
  return run;
}

}  // namespace qtm614::tmex
