#include "platform/gui/qt/qt_timer_peer.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace qtm614 {

QtTimerPeer::QtTimerPeer(Timer& timer)
    : timer_(timer), qtimer_(new QTimer), alive_(std::make_shared<bool>(true)) {
  qtimer_->setObjectName(QString::fromLatin1(timer.row().name));
  QObject::connect(qtimer_, &QTimer::timeout, qtimer_, [this] {
    // Handed on through the event queue: Qt never delivers a timer's timeout again while its slot
    // runs, so a tick that falls due while the handler pumps (a reading's wait) would be lost;
    // from the queue it arrives in that pump, as on the other toolkits.
    QMetaObject::invokeMethod(
        qtimer_,
        [this, alive = alive_] {
          if (!*alive) return;
          ++ticksRunning_;
          timer_.toolkitTick();
          // The handler may have destroyed this peer; then nothing of it is left to touch.
          if (!*alive) return;
          --ticksRunning_;
        },
        Qt::QueuedConnection);
  });
  arm();
}

QtTimerPeer::~QtTimerPeer() {
  *alive_ = false;
  if (ticksRunning_ == 0) {
    delete qtimer_;
    return;
  }
  // Destroyed from inside a tick: the QTimer is still delivering it, so Qt deletes it once that is
  // over (or with the application).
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
