#include "platform/gui/timer.h"

namespace qtm614 {

Timer::Timer(Form& form, const LayoutRow& row)
    : Control(form, row), intervalMs_(row.intervalMs), enabled_(row.enabled) {}

void Timer::setInterval(int ms) {
  if (ms < 0) ms = 0;
  if (ms == intervalMs_) return;
  intervalMs_ = ms;
  refreshPeer(Property::Timing);
}

void Timer::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  refreshPeer(Property::Timing);
}

void Timer::toolkitTick() {
  // An interval of 0 never ticks, as in the toolkits the layouts come from.
  if (enabled_ && intervalMs_ > 0) fire();
}

}  // namespace qtm614
