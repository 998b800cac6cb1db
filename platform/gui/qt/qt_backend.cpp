/*
 * Makes the Qt peers for the neutral forms and controls and runs Qt's event loop for them. A
 * control's widget becomes a child of its form's window, so the form needs its peer before its
 * controls get theirs; otherwise the widget has no parent. The two lookup functions at the end go
 * the other way, from a neutral object to the widget its peer holds.
 */
#include "platform/gui/qt/qt_backend.h"

#include <QCoreApplication>

#include "platform/gui/memo.h"
#include "platform/gui/qt/qt_boxes.h"
#include "platform/gui/qt/qt_control_peers.h"
#include "platform/gui/qt/qt_form_peer.h"
#include "platform/gui/qt/qt_memo_view.h"
#include "platform/gui/qt/qt_timer_peer.h"
#include "platform/gui/timer.h"
#include "platform/gui/toolkit.h"

namespace qtm614 {
namespace {

QWidget* parentWindow(const Control& control) {
  // The cast gives nullptr both for a form without a peer and for a peer of another type, so one
  // check covers both.
  auto* form = dynamic_cast<QtFormPeer*>(control.form().peer());
  return form != nullptr ? form->window() : nullptr;
}

}  // namespace

QtBackend::QtBackend(int& argc, char** argv) {
  // An application that runs already stays with its owner: ownApplication_ is then empty, and
  // destroying the backend does not end it.
  if (QCoreApplication::instance() == nullptr) {
    // QApplication keeps referring to argc and argv, so both must outlive it.
    ownApplication_ = std::make_unique<QApplication>(argc, argv);
  }
  // Closing the main window ends the program, even while the readings window is still up; the
  // neutral form says when.
  QApplication::setQuitOnLastWindowClosed(false);
  // The installed menu entry's id, so that the desktop matches the windows to its entry and icon.
  QGuiApplication::setDesktopFileName("org.qtm614.QTM614");
}

QtBackend::~QtBackend() = default;

std::unique_ptr<FormPeer> QtBackend::createFormPeer(Form& form) {
  return std::make_unique<QtFormPeer>(form);
}

std::unique_ptr<ControlPeer> QtBackend::createControlPeer(Control& control) {
  QWidget* parent = parentWindow(control);
  // The casts are unchecked, so kind() has to match the control's real class. A timer gets no
  // parent, having nothing to show.
  switch (control.kind()) {
    case ControlKind::Button:
      return std::make_unique<QtButtonPeer>(static_cast<Button&>(control), parent);
    case ControlKind::EditBox:
      return std::make_unique<QtEditPeer>(static_cast<EditBox&>(control), parent);
    case ControlKind::Label:
      return std::make_unique<QtLabelPeer>(static_cast<Label&>(control), parent);
    case ControlKind::CheckBox:
      return std::make_unique<QtCheckBoxPeer>(static_cast<CheckBox&>(control), parent);
    case ControlKind::Memo:
      return std::make_unique<QtMemoPeer>(static_cast<Memo&>(control), parent);
    case ControlKind::Timer:
      return std::make_unique<QtTimerPeer>(static_cast<Timer&>(control));
  }
  // Reached only when kind() holds a value outside the cases above.
  return nullptr;
}

void QtBackend::processMessages() { QCoreApplication::processEvents(); }

// Blocks until the loop is told to exit; endLoop makes it return 0.
int QtBackend::runLoop() { return QApplication::exec(); }

// exit, not quit: quit would close the other windows.
void QtBackend::endLoop() { QCoreApplication::exit(0); }

void QtBackend::showMessageBox(const std::string& title, const std::string& text) {
  showQtMessageBox(title, text);
}

SaveFailedChoice QtBackend::askAfterFailedSave(const std::string& title, const std::string& text) {
  return askQtAfterFailedSave(title, text);
}

std::string QtBackend::executablePath() {
  return QCoreApplication::applicationFilePath().toStdString();
}

QWidget* qtWindow(const Form& form) {
  auto* peer = dynamic_cast<QtFormPeer*>(form.peer());
  return peer != nullptr ? peer->window() : nullptr;
}

QWidget* qtWidget(const Control& control) {
  auto* peer = dynamic_cast<QtControlPeer*>(control.peer());
  return peer != nullptr ? peer->widget() : nullptr;
}

std::unique_ptr<Backend> createToolkitBackend(int& argc, char** argv) {
  return std::make_unique<QtBackend>(argc, argv);
}

}  // namespace qtm614
