#include "platform/gui/qt/qt_timer_peer.h"

#include <QCoreApplication>

namespace qtm614 {

QtTimerPeer::QtTimerPeer(Timer& timer) : timer_(timer), qtimer_(new QTimer) {
  qtimer_->setObjectName(QString::fromLatin1(timer.row().name));
  QObject::connect(qtimer_, &QTimer::timeout, qtimer_, [this] {
    // Qt never starts a timer's tick again while it runs, so one flag is enough.
    bool ticking = true;
    ticking_ = &ticking;
    timer_.toolkitTick();
    // The handler may have destroyed this peer; then ticking is false and nothing here is left.
    if (!ticking) return;
    ticking_ = nullptr;
  });
  arm();
}

QtTimerPeer::~QtTimerPeer() {
  if (ticking_ == nullptr) {
    delete qtimer_;
    return;
  }
  // Destroyed from inside its own tick: the QTimer is still sending its signal, so Qt deletes it
  // once that is over (or with the application).
  *ticking_ = false;
  qtimer_->stop();
  qtimer_->disconnect();
  qtimer_->setParent(QCoreApplication::instance());
  qtimer_->deleteLater();
}

void QtTimerPeer::refresh(Property what) {
  if (what == Property::Timing) arm();
}

void QtTimerPeer::arm() {
  // start() restarts the interval from now, as switching on and a new interval both ask.
  if (timer_.isEnabled() && timer_.interval() > 0) {
    qtimer_->start(timer_.interval());
  } else {
    qtimer_->stop();
  }
}

}  // namespace qtm614
