/*
 * Shows the modal boxes with QMessageBox over the active window and hands both functions to the
 * neutral installers, so callers need no Qt.
 */
#include "platform/gui/qt_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/gui/save_failed_box.h"
#include "platform/msgbox/message_box.h"

namespace qtm614 {
namespace {

QString boxTitle() { return QApplication::applicationDisplayName(); }

void showQtMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, boxTitle(), toBoxText(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  // Left to guess, Qt could show a text that contains tags as rich text.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

SaveFailedChoice askQtAfterFailedSave(const std::string& text) {
  QMessageBox box(QMessageBox::Warning, boxTitle(), toBoxText(text), QMessageBox::NoButton,
                  QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  QPushButton* again = box.addButton(QStringLiteral("Try again"), QMessageBox::AcceptRole);
  box.addButton(QStringLiteral("Close without saving"), QMessageBox::DestructiveRole);
  box.setDefaultButton(again);
  box.setEscapeButton(again);
  box.exec();
  // Escape counts as the again button, so closing without saving takes a click on its own button.
  return box.clickedButton() == again ? SaveFailedChoice::TryAgain
                                      : SaveFailedChoice::CloseWithoutSaving;
}

}  // namespace

QString toBoxText(const std::string& text) {
  QString result = QString::fromStdString(text);
  // The pair goes first: replacing lone CRs before it would turn one CR LF into two line breaks.
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return result;
}

void installQtBoxes() {
  installMessageBox(showQtMessage);
  installSaveFailedBox(askQtAfterFailedSave);
}

}  // namespace qtm614
