#pragma once
// A timer's peer: a QTimer, so the neutral timer ticks in every Qt event loop (the message boxes'
// too), and ticks that fell due while the program was busy arrive as one.

#include <QTimer>

#include "platform/gui/backend.h"
#include "platform/gui/timer.h"

namespace qtm614 {

class QtTimerPeer : public ControlPeer {
 public:
  explicit QtTimerPeer(Timer& timer);
  ~QtTimerPeer() override;
  void refresh(Property what) override;

  QTimer& qtimer() const { return *qtimer_; }

 private:
  void arm();

  Timer& timer_;
  QTimer* qtimer_;
  // Set while the tick's handler runs; a peer destroyed then leaves its QTimer to Qt.
  bool* ticking_ = nullptr;
};

}  // namespace qtm614
