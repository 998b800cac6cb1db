// What asks for readings: the take-one button, the repetition toggle and the repeat timer. The
// conversion wait runs the message pump, so these handlers can arrive while a reading runs; only
// one reading may use the bus and the work fields at a time. Clicks that would start a reading
// then are ignored; a tick is remembered and runs once that reading has ended.

#include <cstdint>

#include "app/qtm614u1.h"
#include "platform/gui/application.h"

namespace {

// Marks a reading as in progress for as long as it lives, whichever way its scope is left.
class ReadingInProgress {
 public:
  explicit ReadingInProgress(bool& flag) : flag_(flag) { flag_ = true; }
  ~ReadingInProgress() { flag_ = false; }
  ReadingInProgress(const ReadingInProgress&) = delete;
  ReadingInProgress& operator=(const ReadingInProgress&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void Tqtm614f1::RunAsOnlyReading(void (Tqtm614f1::*body)()) {
  // A second reading inside the first one's wait, or one after closing began, is not started.
  if (boReadingInProgress_ || closingBegun) return;
  {
    ReadingInProgress guard(boReadingInProgress_);
    // A tick that waited for an earlier reading is met by this one.
    boTickWaiting_ = false;
    (this->*body)();
  }
  if (boTryGetGoingDeferred_) {
    boTryGetGoingDeferred_ = false;
    buTryGetGoingClick();
  }
  // From the message loop rather than from here, so that readings back to back do not nest and
  // the loop keeps its turn between them.
  if (boTickWaiting_) runSoon([this] { RunWaitingTick(); });
}

void Tqtm614f1::RunWaitingTick() {
  // Another reading began meanwhile: it met the tick, or its own end runs it.
  if (!boTickWaiting_ || boReadingInProgress_) return;
  boTickWaiting_ = false;
  // Dropped when repetition went off (toggle, edit, failed try) or closing began meanwhile.
  if (boReadingRepeatedly && !closingBegun) RunAsOnlyReading(&Tqtm614f1::OneDisplayedReading);
}

void Tqtm614f1::OneDisplayedReading() {
  IncCylesAndRedisplay();
  qtm614::processMessages();
  if (closingBegun) return;
  liTmp = TakeTtureReading();
  DisplayTtureReading(liTmp);
}

void Tqtm614f1::buTakeTtureClick() { RunAsOnlyReading(&Tqtm614f1::OneDisplayedReading); }

void Tqtm614f1::tiReadRepeatedlyTimer() {
  // A tick that falls due during a reading waits for its end; several of them make one.
  if (boReadingInProgress_) {
    if (boReadingRepeatedly && !closingBegun) boTickWaiting_ = true;
    return;
  }
  RunAsOnlyReading(&Tqtm614f1::OneDisplayedReading);
}

void Tqtm614f1::buReadRepeatedlyToggleClick() {
  if (boReadingRepeatedly) {
    // Switching off always acts, even inside a reading's wait.
    boReadingRepeatedly = false;
    buReadRepeatedlyToggle->setCaption(kBuLableReadRepeatedlyTurnOn);
    tiReadRepeatedly->setEnabled(false);
    buTakeTture->setEnabled(true);
    return;
  }
  RunAsOnlyReading(&Tqtm614f1::SwitchRepetitionOn);
}

void Tqtm614f1::SwitchRepetitionOn() {
  IncCylesAndRedisplay();
  qtm614::processMessages();
  if (closingBegun) return;
  liTmp = TakeTtureReading();
  if (closingBegun) return;
  // An adapter or port edit (during this reading or the start-up's one before it) disables the
  // toggle and asks for no repetition: repetition never runs while the toggle cannot stop it.
  if (!buReadRepeatedlyToggle->isEnabled()) return;
  boReadingRepeatedly = true;
  buReadRepeatedlyToggle->setCaption(kBuLableReadRepeatedlyTurnOff);
  const std::int32_t liIntervalMsL = static_cast<std::int32_t>(wSecsBtwReads) * 1000;
  tiReadRepeatedly->setInterval(liIntervalMsL);
  tiReadRepeatedly->setEnabled(true);
  buTakeTture->setEnabled(false);
}

void Tqtm614f1::tiWaitTimerTimer() {
  siWaitABitTimeouts = static_cast<std::int16_t>(siWaitABitTimeouts - 1);
  qtm614::processMessages();
}
