// The two message panes and the cycle counter. Every line goes in at the top of its pane. The
// counters stop at the largest 32-bit value rather than wrap.

#include <limits>

#include "app/qtm614u1.h"

namespace {

void countUp(std::int32_t& counter) {
  if (counter < std::numeric_limits<std::int32_t>::max()) ++counter;
}

}  // namespace

void Tqtm614f1::PostConcise(const std::string& sTmpL) {
  countUp(liEvents);
  meMsgsConcise->insertLine(0, std::to_string(liEvents) + ": " + sTmpL);
}

void Tqtm614f1::PostTwoStrings(std::uint8_t bSw, TudrTwoStrings udrTwoStrings_TmpL) {
  if ((bSw & kP2Conc) != 0) PostConcise(udrTwoStrings_TmpL.sPass0);
  if ((bSw & kP2Verb) != 0) meMsgs->insertLine(0, udrTwoStrings_TmpL.sPass1);
}

void Tqtm614f1::IncCylesAndRedisplay() {
  countUp(liCycles);
  laCycles->setCaption(kCyclesRoot + std::to_string(liCycles));
}
