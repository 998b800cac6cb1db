/*
 * Compares the slider's rectangle, the end positions and the enabled state with those last passed
 * on to QScrollBar, and drops changes that leave them equal.
 */
#include "platform/gui/qt/qt_quiet_scroll_bar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace qtm614 {

QuietScrollBar::Look QuietScrollBar::look() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
          value() == minimum(), value() == maximum(), isEnabled()};
}

void QuietScrollBar::sliderChange(SliderChange change) {
  const Look now = look();
  // The first change passes too, as drawn_ holds nothing real yet.
  if (change != SliderOrientationChange && drawnOnce_ && now == drawn_) return;
  drawn_ = now;
  drawnOnce_ = true;
  QScrollBar::sliderChange(change);
}

}  // namespace qtm614
