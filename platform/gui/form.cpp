#include "platform/gui/form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>

namespace qtm614 {
namespace {

// Some window managers never activate a new window; the activation event comes anyway after this.
constexpr int kActivationFallbackMs = 500;

QPointer<Form>& mainForm() {
  static QPointer<Form> form;
  return form;
}

}  // namespace

Form::Form(QWidget* parent) : QWidget(parent) {
  if (mainForm().isNull()) mainForm() = this;
}

Form::~Form() {
  if (mainForm() == this) mainForm() = nullptr;
}

bool Form::isMainForm() const { return mainForm() == this; }

void Form::runCreate() { emit formCreate(); }

void Form::runActivate() {
  activatedOnce_ = true;
  emit formActivate();
}

bool Form::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) runActivate();
  return QWidget::event(e);
}

void Form::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (shownOnce_ || e->spontaneous()) return;
  shownOnce_ = true;
  activateWindow();
  QTimer::singleShot(kActivationFallbackMs, this, [this] {
    if (!activatedOnce_ && isVisible()) runActivate();
  });
}

void Form::closeEvent(QCloseEvent* e) {
  // Only the main form closes, once; a request that arrives while its handler runs (from a box or
  // the message pump inside it) does nothing.
  if (closed_ || closeRunning_ || !isMainForm()) {
    e->ignore();
    return;
  }
  closeRunning_ = true;
  CloseAction action = CloseAction::Free;
  emit formClose(action);
  closeRunning_ = false;
  if (action == CloseAction::None) {
    e->ignore();
    return;
  }
  closed_ = true;
  e->accept();
  // exit, not quit: quit would close the other windows and send this one a second close request.
  QCoreApplication::exit(0);
}

}  // namespace qtm614
