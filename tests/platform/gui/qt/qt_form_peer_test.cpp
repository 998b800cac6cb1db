// The form's window: what it shows of the neutral form and what it reports back.

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

#include "platform/gui/application.h"
#include "tests/platform/gui/qt/test_form.h"

namespace qtm614::testing {
namespace {

using QtFormPeerTest = QtBackendTest;

TEST_F(QtFormPeerTest, WindowShowsCaptionPlaceAndClientSizeOfTheLayout) {
  form_ = makeShownForm();
  QWidget& window = windowOf(*form_);
  EXPECT_TRUE(window.isWindow());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Test form"));
  // QWidget's pos() includes the frame and size() leaves it out, so the layout's place is the
  // frame's corner and its size the client area.
  EXPECT_EQ(window.pos(), QPoint(40, 30));
  EXPECT_EQ(window.size(), QSize(400, 300));
  form_->setCaption("Another caption");
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Another caption"));
}

TEST_F(QtFormPeerTest, BorderIconsAndResizingFollowTheLayout) {
  struct Case {
    const FormLayout* layout;
    bool titleBarOnly;
    bool resizable;
  };
  for (const Case& c :
       {Case{&kTestFormLayout, false, true}, Case{&kFixedFormLayout, true, false}}) {
    SCOPED_TRACE(c.layout->name);
    auto form = makeShownForm(*c.layout);
    const QWidget& window = windowOf(*form);
    const Qt::WindowFlags flags = window.windowFlags();
    // CustomizeWindowHint switches off Qt's default title bar hints; after it only the hints set
    // by name count, so the four below are checked one by one.
    EXPECT_EQ(flags.testFlag(Qt::CustomizeWindowHint), c.titleBarOnly);
    if (c.titleBarOnly) {
      EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
      EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
      EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
      EXPECT_FALSE(flags.testFlag(Qt::WindowMinMaxButtonsHint));
    }
    // A window that cannot be resized has equal minimum and maximum sizes.
    EXPECT_EQ(window.minimumSize() != window.maximumSize(), c.resizable);
    EXPECT_EQ(window.size(), QSize(400, 300));
  }
}

TEST_F(QtFormPeerTest, CloseBoxRunsTheCloseEventOnceAndHidesTheMainWindow) {
  form_ = makeShownForm();
  QWidget& window = windowOf(*form_);
  // QWidget::close() sends the close event that the close box sends.
  window.close();
  EXPECT_EQ(form_->closes, 1);
  EXPECT_TRUE(form_->isClosed());
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(backend_.quitRequested());
  // The widget still exists after the close; shown and closed once more, it must not run the
  // form's close event a second time.
  window.show();
  window.close();
  EXPECT_EQ(form_->closes, 1);
}

TEST_F(QtFormPeerTest, CloseHandlerThatKeepsTheWindowLeavesItOpen) {
  form_ = makeShownForm();
  form_->closeAction = CloseAction::None;
  QWidget& window = windowOf(*form_);
  window.close();
  EXPECT_EQ(form_->closes, 1);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(form_->isClosed());
  EXPECT_FALSE(backend_.quitRequested());
}

TEST_F(QtFormPeerTest, CloseBoxOfAnotherWindowIsIgnored) {
  form_ = makeShownForm();
  auto second = makeShownForm(kFixedFormLayout);
  // The first form made is the main one, so the close below goes to a secondary window, which must
  // drop it without running the form's close event.
  ASSERT_FALSE(second->isMainForm());
  windowOf(*second).close();
  EXPECT_EQ(second->closes, 0);
  EXPECT_TRUE(windowOf(*second).isVisible());
  EXPECT_FALSE(backend_.quitRequested());
}

TEST_F(QtFormPeerTest, ActivationReachesTheForm) {
  form_ = makeShownForm();
  auto second = makeShownForm(kFixedFormLayout);
  // Showing the forms may already have activated this one, so only a rise above this count proves
  // anything.
  const int before = form_->activations;
  windowOf(*form_).activateWindow();
  QCoreApplication::processEvents();
  EXPECT_GT(form_->activations, before);
}

TEST_F(QtFormPeerTest, ResizingTheWindowMovesAnchoredControls) {
  form_ = makeShownForm();
  windowOf(*form_).resize(500, 360);
  // The window grows from 400x300 to 500x360, by 100 and 60, and meLog, held at all four sides,
  // grows by as much: from 200x120 to 300x180.
  EXPECT_EQ(form_->bounds(), (Rect{40, 30, 500, 360}));
  // meLog is anchored on all sides; buGo only top and left.
  EXPECT_EQ(form_->meLog->bounds(), (Rect{10, 100, 300, 180}));
  EXPECT_EQ(qtWidget(*form_->meLog)->geometry(), QRect(10, 100, 300, 180));
  EXPECT_EQ(qtWidget(*form_->buGo)->geometry(), QRect(10, 10, 80, 25));
}

TEST_F(QtFormPeerTest, MessageLoopEndsWhenTheMainFormCloses) {
  form_ = makeShownForm();
  // A zero timer fires only once the loop runs, so the close happens inside it.
  QTimer::singleShot(0, [this] { windowOf(*form_).close(); });
  EXPECT_EQ(runGuardedMessageLoop(), 0);
  EXPECT_EQ(form_->closes, 1);
}

TEST_F(QtFormPeerTest, MessageLoopReturnsAtOnceWhenTheMainFormClosedBefore) {
  form_ = makeShownForm();
  form_->close();
  // A loop that missed the earlier close would run into the guard and return 99.
  EXPECT_EQ(runGuardedMessageLoop(), 0);
}

}  // namespace
}  // namespace qtm614::testing
