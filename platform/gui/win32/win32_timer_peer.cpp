#include "platform/gui/win32/win32_timer_peer.h"

#include "platform/gui/win32/win32_backend.h"

namespace qtm614 {

Win32TimerPeer::Win32TimerPeer(Timer& timer, Win32Backend& backend)
    : timer_(timer), backend_(backend), id_(backend.addTimer(this)) {
  arm();
}

Win32TimerPeer::~Win32TimerPeer() {
  KillTimer(backend_.timerWindow(), id_);
  backend_.removeTimer(id_);
}

void Win32TimerPeer::refresh(Property what) {
  if (what == Property::Timing) arm();
}

void Win32TimerPeer::arm() {
  // SetTimer on a running timer starts its interval again, as switching on and a new interval
  // both ask.
  if (timer_.isEnabled() && timer_.interval() > 0) {
    SetTimer(backend_.timerWindow(), id_, static_cast<UINT>(timer_.interval()), nullptr);
  } else {
    KillTimer(backend_.timerWindow(), id_);
  }
}

}  // namespace qtm614
