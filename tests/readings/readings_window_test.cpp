/*
 * Checks the readings window without a screen, on a headless backend driven by a virtual clock.
 * Each test starts with a main form and a fresh readings window, reached both through the fixture
 * and through the global ReadingsF1. The tests then compare its layout, resize it as the toolkit
 * would and try to close it.
 */
#include "readings/readings_window.h"

#include <gtest/gtest.h>

#include "platform/clock/virtual_clock.h"
#include "platform/gui/application.h"
#include "platform/gui/headless/headless_backend.h"
#include "platform/gui/memo.h"

namespace {

constexpr qtm614::FormLayout kMainLayout{
    .name = "MainWindow", .caption = "main", .bounds = {0, 0, 100, 100}, .rows = {}};

class ReadingsWindowTest : public ::testing::Test {
 protected:
  // As in the program, another window is made first and is the main window.
  ReadingsWindowTest() : ui(*clock) { qtm614::installBackend(&ui); }
  void SetUp() override {
    mainWindow = std::make_unique<qtm614::Form>(kMainLayout);
    window = qtm614::createForm(ReadingsF1);
  }
  void TearDown() override {
    // The forms go while the backend is still installed, and the global is cleared so that it does
    // not point to a destroyed window in the next test.
    window.reset();
    ReadingsF1 = nullptr;
    mainWindow.reset();
    qtm614::installBackend(nullptr);
  }
  // Members are built in the order of declaration, and ui takes the clock in its constructor, so
  // the clock must stand first.
  qtm614::ScopedVirtualClock clock;
  qtm614::HeadlessBackend ui;
  std::unique_ptr<qtm614::Form> mainWindow;
  std::unique_ptr<TReadingsF1> window;
};

TEST_F(ReadingsWindowTest, CreationSetsTheCaptionAndEmptiesTheMemo) {
  EXPECT_EQ(window->caption(), "Temperature readings from QTM614");
  EXPECT_EQ(window->meReadings->lineCount(), 0);
  EXPECT_EQ(ReadingsF1, window.get());
  EXPECT_FALSE(window->isMainForm());
}

TEST_F(ReadingsWindowTest, PlaceSizesAndStyleAreThoseOfTheLayout) {
  EXPECT_EQ(window->bounds(), (qtm614::Rect{331, 20, 672, 314}));
  EXPECT_EQ(window->meReadings->bounds(), (qtm614::Rect{8, 8, 658, 297}));
  EXPECT_FALSE(window->layout().borderIcons) << "no system menu, minimise, maximise or close";
  EXPECT_TRUE(window->layout().resizable);
  const qtm614::LayoutRow& memo = window->meReadings->row();
  EXPECT_EQ(memo.font, qtm614::FontKind::FixedPitch13);
  EXPECT_EQ(memo.scrollBars, qtm614::ScrollBars::Vertical);
}

TEST_F(ReadingsWindowTest, TheMemoFollowsTheWindow) {
  window->show();
  window->toolkitResized(800, 400);
  // The memo keeps its corner at 8, 8 and its distance from the window's size: 672 - 658 = 14 and
  // 314 - 297 = 17. At 800 by 400 it is therefore 786 by 383.
  EXPECT_EQ(window->meReadings->bounds(), (qtm614::Rect{8, 8, 800 - 14, 400 - 17}));
  window->toolkitResized(672, 314);
  EXPECT_EQ(window->meReadings->bounds(), (qtm614::Rect{8, 8, 658, 297}));
}

TEST_F(ReadingsWindowTest, ClosingItDoesNothing) {
  window->show();
  EXPECT_FALSE(window->close());
  EXPECT_FALSE(ui.pressCloseBox(*window));
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isClosed());
}

}  // namespace
