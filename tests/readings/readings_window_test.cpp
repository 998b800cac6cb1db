#include "readings/readings_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include "platform/gui/memo.h"

namespace {

class ReadingsWindowTest : public ::testing::Test {
 protected:
  // As in the program, another window is made first and is the main window.
  void SetUp() override { window = qtm614::createForm(ReadingsF1); }
  void TearDown() override {
    window.reset();
    ReadingsF1 = nullptr;
  }
  qtm614::Form mainWindow;
  std::unique_ptr<TReadingsF1> window;
};

TEST_F(ReadingsWindowTest, CreationSetsTheCaptionAndEmptiesTheMemo) {
  EXPECT_EQ(window->windowTitle().toStdString(), "Temperature readings from QTM614");
  EXPECT_EQ(window->meReadings->lineCount(), 0);
  EXPECT_EQ(ReadingsF1, window.get());
}

TEST_F(ReadingsWindowTest, PlaceAndSizesAreThoseOfTheLayout) {
  window->show();
  QApplication::processEvents();
  EXPECT_EQ(window->size(), QSize(672, 314));
  EXPECT_EQ(window->meReadings->geometry(), QRect(8, 8, 658, 297));
  EXPECT_EQ(window->pos(), QPoint(331, 20));
}

TEST_F(ReadingsWindowTest, TheMemoFollowsTheWindow) {
  window->show();
  window->resize(800, 400);
  QApplication::processEvents();
  EXPECT_EQ(window->meReadings->geometry(), QRect(8, 8, 800 - 14, 400 - 17));
}

TEST_F(ReadingsWindowTest, TheWindowHasNoBorderButtons) {
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinMaxButtonsHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
}

TEST_F(ReadingsWindowTest, TheMemoUsesAThirteenPixelFixedPitchFontAndAVerticalBarOnly) {
  const qtm614::Memo& memo = *window->meReadings;
  EXPECT_EQ(memo.font().pixelSize(), 13);
  EXPECT_EQ(memo.font().families().value(0), "Courier New");
  EXPECT_TRUE(QFontInfo(memo.font()).fixedPitch()) << "a monospace face stands in";
  EXPECT_EQ(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_FALSE(memo.isReadOnly());
}

TEST_F(ReadingsWindowTest, ASixtyFourCharacterLineFitsTheMemoWithoutWrapping) {
  window->show();
  QApplication::processEvents();
  window->meReadings->insertLine(0, std::string(64, '*'));
  QApplication::processEvents();
  EXPECT_EQ(window->meReadings->document()->firstBlock().layout()->lineCount(), 1);
}

TEST_F(ReadingsWindowTest, ClosingItDoesNothing) {
  window->show();
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
}

}  // namespace
