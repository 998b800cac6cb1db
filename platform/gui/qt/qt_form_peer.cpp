#include "platform/gui/qt/qt_form_peer.h"

#include <QCloseEvent>
#include <QEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <algorithm>

#include "platform/gui/qt/qt_fonts.h"

namespace qtm614 {

FormWindow::FormWindow(Form& form) : form_(form) {
  const FormLayout& layout = form.layout();
  setObjectName(QString::fromLatin1(layout.name));
  if (!layout.borderIcons) {
    // A title bar without any buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  }
  setFont(windowFont());
  setWindowTitle(QString::fromStdString(form.caption()));
  const Rect& bounds = form.bounds();
  // move() places the frame, resize() sizes the client area, as the layout gives them.
  move(bounds.left, bounds.top);
  if (layout.resizable) {
    resize(bounds.width, bounds.height);
  } else {
    setFixedSize(bounds.width, bounds.height);
  }
}

bool FormWindow::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) form_.toolkitActivated();
  return QWidget::event(e);
}

void FormWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (shownOnce_ || e->spontaneous()) return;
  shownOnce_ = true;
  // Without a window manager nothing activates a new window; ask for it (the neutral form has a
  // fallback as well).
  activateWindow();
}

void FormWindow::closeEvent(QCloseEvent* e) {
  // The neutral form decides; when it closes, it hides this window through the peer.
  e->ignore();
  form_.toolkitCloseRequest();
}

void FormWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  form_.toolkitResized(e->size().width(), e->size().height());
}

QtFormPeer::QtFormPeer(Form& form) : form_(form), window_(std::make_unique<FormWindow>(form)) {}

QtFormPeer::~QtFormPeer() = default;

void QtFormPeer::refresh(Property what) {
  switch (what) {
    case Property::Text:
      window_->setWindowTitle(QString::fromStdString(form_.caption()));
      break;
    case Property::Geometry: {
      const Rect& bounds = form_.bounds();
      if (window_->size() != QSize(bounds.width, bounds.height)) {
        window_->resize(bounds.width, bounds.height);
      }
      break;
    }
    default:
      break;
  }
}

void QtFormPeer::show() {
  applyTabOrder();
  window_->show();
}

void QtFormPeer::hide() { window_->hide(); }

void QtFormPeer::addTabStop(QWidget* widget, int tabOrder) {
  tabStops_.emplace_back(tabOrder, widget);
  tabOrderApplied_ = false;
}

void QtFormPeer::applyTabOrder() {
  if (tabOrderApplied_) return;
  tabOrderApplied_ = true;
  std::erase_if(tabStops_, [](const auto& stop) { return stop.second.isNull(); });
  std::stable_sort(tabStops_.begin(), tabStops_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < tabStops_.size(); ++i) {
    QWidget::setTabOrder(tabStops_[i - 1].second, tabStops_[i].second);
  }
}

}  // namespace qtm614
