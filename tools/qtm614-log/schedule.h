#pragma once
// When rounds start: round k is due at start + k * period, so that rounds keep their schedule
// however long each takes (no drift). A round that ends after the next one's time has overrun:
// the next starts at once, and the schedule goes on from the first time still ahead.

#include <cstdint>

namespace qtm614::logger {

struct NextRound {
  std::int64_t startMicros = 0;  // when the next round starts (now, if it is late)
  std::uint64_t index = 0;       // its place in the schedule
  bool overran = false;          // the round that just ended ran past the next one's time
  std::uint64_t skipped = 0;     // scheduled times that went by during the overrun
};

// The round after the one with index `ended`, which ended at nowMicros.
NextRound nextRound(std::int64_t firstMicros, std::int64_t periodMicros, std::uint64_t ended,
                    std::int64_t nowMicros);

}  // namespace qtm614::logger
