#pragma once
// A timer: an interval and an enabled flag. Its peer runs a toolkit timer, so it also ticks
// inside a modal box's loop; ticks that fall due while the program is busy arrive as one.

#include "platform/gui/control.h"

namespace qtm614 {

class Timer : public Control {
 public:
  Timer(Form& form, const LayoutRow& row);

  int interval() const { return intervalMs_; }
  // A running timer starts its interval again.
  void setInterval(int ms);
  bool isEnabled() const { return enabled_; }
  // Switching on starts the interval from now.
  void setEnabled(bool enabled);

  // A tick from the toolkit's timer: fires the timer event while the timer is on.
  void toolkitTick();

 private:
  int intervalMs_;
  bool enabled_;
};

}  // namespace qtm614
