#pragma once
// A scroll bar that repaints only when its look changes. A memo's range grows with every line,
// yet once the slider has shrunk to its least length at the top nothing on the bar moves; a
// plain QScrollBar would still repaint itself for each line.

#include <QRect>
#include <QScrollBar>

namespace qtm614 {

class QuietScrollBar : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void sliderChange(SliderChange change) override;

 private:
  struct Look {
    QRect slider;
    bool atMinimum = false;
    bool atMaximum = false;
    bool enabled = false;
    friend bool operator==(const Look&, const Look&) = default;
  };
  Look look() const;

  Look drawn_;
  bool drawnOnce_ = false;
};

}  // namespace qtm614
