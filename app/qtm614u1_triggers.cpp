// What asks for readings: the take-one button, the repetition toggle and the repeat timer. The
// conversion wait runs the message pump, so these handlers can arrive while a reading runs; only
// one reading may use the bus and the work fields at a time.

#include <QPushButton>
#include <cstdint>

#include "app/qtm614u1.h"
#include "platform/gui/message_pump.h"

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
    (this->*body)();
  }
  if (boTryGetGoingDeferred_) {
    boTryGetGoingDeferred_ = false;
    buTryGetGoingClick();
  }
}

void Tqtm614f1::OneDisplayedReading() {
  IncCylesAndRedisplay();
  qtm614::processMessages();
  if (closingBegun) return;
  liTmp = TakeTtureReading();
  DisplayTtureReading(liTmp);
}

void Tqtm614f1::buTakeTtureClick() { RunAsOnlyReading(&Tqtm614f1::OneDisplayedReading); }

void Tqtm614f1::tiReadRepeatedlyTimer() { RunAsOnlyReading(&Tqtm614f1::OneDisplayedReading); }

void Tqtm614f1::buReadRepeatedlyToggleClick() {
  if (boReadingRepeatedly) {
    // Switching off always acts, even inside a reading's wait.
    boReadingRepeatedly = false;
    buReadRepeatedlyToggle->setText(kBuLableReadRepeatedlyTurnOn);
    tiReadRepeatedly.stop();
    buTakeTture->setEnabled(true);
    return;
  }
  RunAsOnlyReading(&Tqtm614f1::SwitchRepetitionOn);
}

void Tqtm614f1::SwitchRepetitionOn() {
  // An adapter or port edit during this reading disables the toggle: that edit asked for no
  // repetition, so repetition is not switched on behind its back.
  const bool boToggleEnabledL = buReadRepeatedlyToggle->isEnabled();
  IncCylesAndRedisplay();
  qtm614::processMessages();
  if (closingBegun) return;
  liTmp = TakeTtureReading();
  if (closingBegun) return;
  if (boToggleEnabledL && !buReadRepeatedlyToggle->isEnabled()) return;
  boReadingRepeatedly = true;
  buReadRepeatedlyToggle->setText(kBuLableReadRepeatedlyTurnOff);
  const std::int32_t liIntervalMsL = static_cast<std::int32_t>(wSecsBtwReads) * 1000;
  tiReadRepeatedly.setInterval(liIntervalMsL);
  tiReadRepeatedly.start();
  buTakeTture->setEnabled(false);
}

void Tqtm614f1::tiWaitTimerTimer() {
  siWaitABitTimeouts = static_cast<std::int16_t>(siWaitABitTimeouts - 1);
  qtm614::processMessages();
}
