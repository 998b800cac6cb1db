/*
 * Posts a form's activation when it is shown and keeps each timer's due time, with timer peers
 * registered at the backend from construction to destruction.
 */
#include "platform/gui/headless/headless_peers.h"

#include "platform/gui/headless/headless_backend.h"

namespace qtm614 {

void HeadlessFormPeer::show() {
  // A window manager activates a window once it is mapped, through the event queue.
  if (!windowManager_) return;
  Form* form = &form_;
  backend_.post([form] {
    if (form->isVisible()) form->toolkitActivated();
  });
}

HeadlessTimerPeer::HeadlessTimerPeer(HeadlessBackend& backend, Timer& timer)
    : backend_(backend), timer_(timer) {
  backend_.timerArmed(*this);
  arm();
}

HeadlessTimerPeer::~HeadlessTimerPeer() { backend_.timerGone(*this); }

void HeadlessTimerPeer::refresh(Property what) {
  if (what == Property::Timing) arm();
}

void HeadlessTimerPeer::arm() {
  armed_ = timer_.isEnabled() && timer_.interval() > 0;
  dueMicros_ = backend_.clock().steadyMicros() + std::int64_t{timer_.interval()} * 1000;
}

void HeadlessTimerPeer::tickIfDue(std::int64_t nowMicros) {
  if (!armed_ || dueMicros_ > nowMicros) return;
  // Counted from now, and set before the tick so a nested pump does not repeat it: a 100 ms timer
  // due at 100 but pumped at 350 ticks once, then at 450.
  dueMicros_ = nowMicros + std::int64_t{timer_.interval()} * 1000;
  timer_.toolkitTick();
}

}  // namespace qtm614
