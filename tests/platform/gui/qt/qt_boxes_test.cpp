// The modal boxes: QMessageBox dialogs with the title and text asked for, line breaks for the
// carriage returns, and the failed-save box's two answers.

#include "platform/gui/qt/qt_boxes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "platform/gui/application.h"
#include "platform/gui/executable_folder.h"
#include "tests/platform/gui/qt/test_form.h"

namespace qtm614::testing {
namespace {

// What answerNextBox saw of a dialog. neutralOpen is modalBoxOpen() read while the dialog is up,
// kept beside Qt's own modal flag.
struct SeenBox {
  bool modal = false;
  bool neutralOpen = false;
  QString title;
  QString text;
  QStringList buttons;
};

// Once the box is up, records it and presses the button with the caption given, or its only
// button when press is empty.
void answerNextBox(SeenBox& seen, const QString& press = {}) {
  // The call that opens the box blocks until it is answered, so this must be queued first; the
  // zero timer then fires inside the box's own event loop. seen is captured by reference and must
  // live until then, while press is copied.
  QTimer::singleShot(0, [&seen, press] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      ADD_FAILURE() << "no modal box open";
      return;
    }
    seen.modal = box->isModal();
    seen.neutralOpen = modalBoxOpen();
    seen.title = box->windowTitle();
    seen.text = box->text();
    QAbstractButton* pressed = nullptr;
    for (QAbstractButton* button : box->buttons()) {
      seen.buttons.append(button->text());
      // With an empty press the match needs a box of exactly one button, so a two-button box is
      // reported rather than answered by chance.
      if (button->text() == press || (press.isEmpty() && box->buttons().size() == 1)) {
        pressed = button;
      }
    }
    if (pressed == nullptr) {
      ADD_FAILURE() << "no button " << press.toStdString();
      box->close();
      return;
    }
    pressed->click();
  });
}

using QtBoxesTest = QtBackendTest;

TEST(QtBoxText, CarriageReturnsBecomeLineBreaks) {
  // A carriage return with its line feed counts as one break, so no blank line appears between
  // "two" and "three".
  EXPECT_EQ(toBoxText("one\rtwo\r\nthree\nfour"), QStringLiteral("one\ntwo\nthree\nfour"));
  EXPECT_EQ(toBoxText("no breaks"), QStringLiteral("no breaks"));
}

TEST_F(QtBoxesTest, MessageBoxIsModalWithTitleAndText) {
  form_ = makeShownForm();
  setApplicationTitle("Box title");
  SeenBox seen;
  answerNextBox(seen);
  showModalMessage("First line\rSecond line");
  EXPECT_TRUE(seen.modal);
  EXPECT_TRUE(seen.neutralOpen);
  // The flag must drop once the box is answered; neutralOpen above holds what it was during the
  // box.
  EXPECT_FALSE(modalBoxOpen());
  EXPECT_EQ(seen.title, QStringLiteral("Box title"));
  EXPECT_EQ(seen.text, QStringLiteral("First line\nSecond line"));
  EXPECT_EQ(seen.buttons.size(), 1);
}

TEST_F(QtBoxesTest, FailedSaveBoxOffersTryAgainAndCloseWithoutSaving) {
  form_ = makeShownForm();
  struct Case {
    const char* press;
    SaveFailedChoice expected;
  };
  // Each answer gets a box of its own, is pressed by its caption and must come back as the
  // matching choice.
  for (const Case& c : {Case{kTryAgainCaption, SaveFailedChoice::TryAgain},
                        Case{kCloseWithoutSavingCaption, SaveFailedChoice::CloseWithoutSaving}}) {
    SCOPED_TRACE(c.press);
    SeenBox seen;
    answerNextBox(seen, QString::fromLatin1(c.press));
    EXPECT_EQ(askModalAfterFailedSave("Could not save\rTry again?"), c.expected);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.text, QStringLiteral("Could not save\nTry again?"));
    EXPECT_EQ(seen.buttons.size(), 2);
    EXPECT_TRUE(seen.buttons.contains(QStringLiteral("Try again")));
    EXPECT_TRUE(seen.buttons.contains(QStringLiteral("Close without saving")));
  }
}

TEST_F(QtBoxesTest, ExecutableFolderIsTheFolderOfTheRunningTest) {
  // Drops any override an earlier test left, so that the folder comes from the backend.
  overrideExecutableFolder(std::nullopt);
  const std::string path = QCoreApplication::applicationFilePath().toStdString();
  ASSERT_FALSE(path.empty());
  // The + 1 keeps the slash: "/a/b" has its last one at index 2 and gives "/a/".
  EXPECT_EQ(executableFolder(), path.substr(0, path.find_last_of('/') + 1));
  EXPECT_NE(path.find("gui_qt_test"), std::string::npos);
}

}  // namespace
}  // namespace qtm614::testing
