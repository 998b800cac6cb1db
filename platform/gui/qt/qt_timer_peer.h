#pragma once
// A timer's peer: a QTimer, so the neutral timer ticks in every Qt event loop (the message boxes'
// too, and the pumps inside its own handler), and ticks that fell due while the program was busy
// arrive as one.

#include <QTimer>
#include <memory>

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
  // False once the peer is gone: a tick still queued, or one whose handler destroyed the peer,
  // touches nothing of it.
  std::shared_ptr<bool> alive_;
  // Ticks whose handlers are running (nested when a handler pumps); a peer destroyed inside one
  // leaves its QTimer to Qt.
  int ticksRunning_ = 0;
};

}  // namespace qtm614
