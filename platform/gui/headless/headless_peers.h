#pragma once
// The headless peers: forms and controls keep nothing of their own (the neutral objects hold the
// state); a timer's peer holds the moment its next tick falls due on the virtual clock.

#include <cstdint>

#include "platform/gui/backend.h"
#include "platform/gui/form.h"
#include "platform/gui/timer.h"

namespace qtm614 {

class HeadlessBackend;

class HeadlessFormPeer : public FormPeer {
 public:
  HeadlessFormPeer(HeadlessBackend& backend, Form& form, bool windowManager)
      : backend_(backend), form_(form), windowManager_(windowManager) {}
  void refresh(Property) override {}
  void show() override;
  void hide() override {}

 private:
  HeadlessBackend& backend_;
  Form& form_;
  bool windowManager_;
};

class HeadlessControlPeer : public ControlPeer {
 public:
  void refresh(Property) override {}
};

class HeadlessTimerPeer : public ControlPeer {
 public:
  HeadlessTimerPeer(HeadlessBackend& backend, Timer& timer);
  ~HeadlessTimerPeer() override;
  void refresh(Property what) override;

  Timer& timer() { return timer_; }
  bool armed() const { return armed_; }
  std::int64_t dueMicros() const { return dueMicros_; }
  // Fires the timer when due; several intervals passed while the program was busy give one tick.
  void tickIfDue(std::int64_t nowMicros);

 private:
  void arm();

  HeadlessBackend& backend_;
  Timer& timer_;
  bool armed_ = false;
  std::int64_t dueMicros_ = 0;
};

}  // namespace qtm614
