#pragma once
// A timer's peer: a window timer of the backend's timer window. WM_TIMER comes only when the
// queue is otherwise empty and never piles up, so ticks that fall due while the program is busy
// arrive as one; modal boxes dispatch it too, so timers tick inside them.

#include <windows.h>

#include "platform/gui/timer.h"

namespace qtm614 {

class Win32Backend;

class Win32TimerPeer : public ControlPeer {
 public:
  Win32TimerPeer(Timer& timer, Win32Backend& backend);
  ~Win32TimerPeer() override;
  Win32TimerPeer(const Win32TimerPeer&) = delete;
  Win32TimerPeer& operator=(const Win32TimerPeer&) = delete;

  void refresh(Property what) override;
  // The timer's tick; the handler may destroy this peer, and nothing of it is touched after.
  void tick() { timer_.toolkitTick(); }

 private:
  void arm();

  Timer& timer_;
  Win32Backend& backend_;
  UINT_PTR id_;
};

}  // namespace qtm614
