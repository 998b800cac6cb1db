#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/gui/qt_boxes.h"
#include "platform/gui/save_failed_box.h"
#include "platform/msgbox/message_box.h"

namespace {

TEST(BoxText, EveryKindOfLineEndBecomesOneLineBreak) {
  const struct {
    std::string in;
    QString out;
  } cases[] = {
      {"one line", "one line"}, {"a\rb", "a\nb"},   {"a\r\nb", "a\nb"}, {"a\nb", "a\nb"},
      {"a\r\rb", "a\n\nb"},     {"end\r", "end\n"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(qtm614::toBoxText(c.in), c.out) << c.in;
}

TEST(SaveFailedBox, InstalledFunctionAnswersAndIsReplacedInTurn) {
  std::vector<std::string> asked;
  qtm614::SaveFailedBoxFunction original =
      qtm614::installSaveFailedBox([&asked](const std::string& text) {
        asked.push_back(text);
        return qtm614::SaveFailedChoice::TryAgain;
      });
  EXPECT_EQ(qtm614::askAfterFailedSave("first"), qtm614::SaveFailedChoice::TryAgain);
  EXPECT_EQ(asked, std::vector<std::string>{"first"});

  // Without an installed box the answer is to close, so that nothing can lock the user in.
  qtm614::installSaveFailedBox(nullptr);
  EXPECT_EQ(qtm614::askAfterFailedSave("second"), qtm614::SaveFailedChoice::CloseWithoutSaving);
  EXPECT_EQ(asked.size(), 1u);
  qtm614::installSaveFailedBox(std::move(original));
}

}  // namespace

namespace {

// Answers the next modal box with the button whose text is buttonText, and notes the box's text.
void answerNextBox(const QString& buttonText, QString* seenText) {
  QTimer::singleShot(0, [buttonText, seenText] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    *seenText = box->text();
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    for (QAbstractButton* button : box->buttons()) {
      if (button->text().remove('&') == buttonText) {
        button->click();
        return;
      }
    }
    ADD_FAILURE() << "no button " << buttonText.toStdString();
    box->done(0);
  });
}

TEST(QtBoxes, TheMessageBoxShowsEachCarriageReturnAsALineBreakAndWaitsForOk) {
  const qtm614::MessageBoxFunction before = qtm614::installMessageBox(nullptr);
  qtm614::installQtBoxes();
  QString seen;
  answerNextBox("OK", &seen);
  qtm614::showMessage("first\rsecond <b>\rthird");
  EXPECT_EQ(seen, "first\nsecond <b>\nthird");
  qtm614::installMessageBox(before);
  qtm614::installSaveFailedBox(nullptr);
}

TEST(QtBoxes, TheFailedSaveQuestionOffersBothChoices) {
  qtm614::installQtBoxes();
  const struct {
    const char* button;
    qtm614::SaveFailedChoice choice;
  } cases[] = {{"Try again", qtm614::SaveFailedChoice::TryAgain},
               {"Close without saving", qtm614::SaveFailedChoice::CloseWithoutSaving}};
  for (const auto& c : cases) {
    QString seen;
    answerNextBox(c.button, &seen);
    EXPECT_EQ(qtm614::askAfterFailedSave("Could not save\rTry again?"), c.choice) << c.button;
    EXPECT_EQ(seen, "Could not save\nTry again?");
  }
  qtm614::installMessageBox(nullptr);
  qtm614::installSaveFailedBox(nullptr);
}

}  // namespace
