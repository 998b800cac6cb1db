/*
 * Shows the two modal boxes, each blocking in exec until it is answered, with the currently active
 * window as parent. Their text is set as plain text, so anything in it that looks like HTML
 * appears literally.
 */
#include "platform/gui/qt/qt_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace qtm614 {

QString toBoxText(const std::string& text) {
  QString result = QString::fromStdString(text);
  // The pairs go first; replacing each '\r' first would turn "a\r\nb" into two line breaks.
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return result;
}

void showQtMessageBox(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), toBoxText(text),
                  QMessageBox::Ok, QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

SaveFailedChoice askQtAfterFailedSave(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(title), toBoxText(text),
                  QMessageBox::NoButton, QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  QPushButton* again =
      box.addButton(QString::fromLatin1(kTryAgainCaption), QMessageBox::AcceptRole);
  box.addButton(QString::fromLatin1(kCloseWithoutSavingCaption), QMessageBox::DestructiveRole);
  // Escape asks again rather than dropping the settings unseen.
  box.setDefaultButton(again);
  box.setEscapeButton(again);
  box.exec();
  // Leaving the box by Escape makes again the clicked button, so that ends as TryAgain too.
  return box.clickedButton() == again ? SaveFailedChoice::TryAgain
                                      : SaveFailedChoice::CloseWithoutSaving;
}

}  // namespace qtm614
