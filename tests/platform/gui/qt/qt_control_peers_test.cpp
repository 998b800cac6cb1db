// The plain controls' widgets: what they show of the neutral controls and the input they deliver.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include "platform/gui/application.h"
#include "platform/gui/qt/qt_timer_peer.h"
#include "tests/platform/gui/qt/test_form.h"

namespace qtm614::testing {
namespace {

using QtControlPeersTest = QtBackendTest;

TEST_F(QtControlPeersTest, EveryControlSitsWhereTheLayoutPutsIt) {
  form_ = makeShownForm();
  for (const auto& control : form_->controls()) {
    // A timer shows nothing on the window, so there is no geometry to compare.
    if (control->kind() == ControlKind::Timer) continue;
    SCOPED_TRACE(control->name());
    const QWidget* widget = qtWidget(*control);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), &windowOf(*form_));
    EXPECT_EQ(widget->objectName().toStdString(), control->name());
    const Rect& b = control->bounds();
    EXPECT_EQ(widget->geometry(), QRect(b.left, b.top, b.width, b.height));
    // The position must equal the row's even for controls that size themselves: they grow to the
    // right and down from a fixed corner.
    EXPECT_EQ(b.left, control->row().bounds.left);
    EXPECT_EQ(b.top, control->row().bounds.top);
    // A label that sizes itself takes its text's height (the next test); all else keeps the row's.
    if (control->kind() != ControlKind::Label || !control->row().autoSize) {
      EXPECT_EQ(b.height, control->row().bounds.height);
    }
  }
}

TEST_F(QtControlPeersTest, ButtonShowsCaptionAndEnabledState) {
  form_ = makeShownForm();
  auto& push = widgetOf<QPushButton>(*form_->buGo);
  EXPECT_EQ(push.text(), QStringLiteral("Go"));
  EXPECT_TRUE(push.isEnabled());
  // The setters act on the neutral button, and the widget must follow at once, without a pump of
  // the event queue.
  form_->buGo->setCaption("Stop");
  form_->buGo->setEnabled(false);
  EXPECT_EQ(push.text(), QStringLiteral("Stop"));
  EXPECT_FALSE(push.isEnabled());
}

TEST_F(QtControlPeersTest, MouseClickFiresTheClickEventOnlyWhenEnabled) {
  form_ = makeShownForm();
  auto& push = widgetOf<QPushButton>(*form_->buGo);
  QTest::mouseClick(&push, Qt::LeftButton);
  EXPECT_EQ(form_->events, std::vector<std::string>{"buGoClick"});
  form_->buGo->setEnabled(false);
  QTest::mouseClick(&push, Qt::LeftButton);
  // click() goes round the mouse handling, so the disabled state is checked on both routes.
  push.click();
  EXPECT_EQ(form_->events, std::vector<std::string>{"buGoClick"});
}

TEST_F(QtControlPeersTest, EditBoxShowsTextSetFromCodeWithOneChangeEvent) {
  form_ = makeShownForm();
  auto& edit = widgetOf<QLineEdit>(*form_->eText);
  EXPECT_EQ(edit.text(), QStringLiteral("start"));
  form_->eText->setText("from code");
  EXPECT_EQ(edit.text(), QStringLiteral("from code"));
  // The peer's own signals must not come back as typing: exactly the neutral event, once.
  EXPECT_EQ(form_->events, std::vector<std::string>{"eTextChange:from code"});
}

TEST_F(QtControlPeersTest, TypingReachesTheEditBoxOnceForEveryKeystroke) {
  form_ = makeShownForm();
  auto& edit = widgetOf<QLineEdit>(*form_->eText);
  // With "start" selected the first key replaces it, so the events read "a" and "ab" and not
  // "starta".
  edit.selectAll();
  QTest::keyClicks(&edit, "ab");
  EXPECT_EQ(form_->eText->text(), "ab");
  EXPECT_EQ(form_->events, (std::vector<std::string>{"eTextChange:a", "eTextChange:ab"}));
}

TEST_F(QtControlPeersTest, HandlerThatRewritesTypedTextIsShown) {
  form_ = makeShownForm();
  auto& edit = widgetOf<QLineEdit>(*form_->eText);
  // A handler that refuses anything but digits by putting the text back to "0".
  form_->then["eTextChange"] = [this] {
    // The rewrite raises a change event of its own from inside the first. "x" is refused and
    // becomes "0", which passes the digit test, so the nested call stops there and the log reads
    // x, then 0.
    const std::string& text = form_->eText->text();
    if (text.find_first_not_of("0123456789") != std::string::npos) form_->eText->setText("0");
  };
  edit.selectAll();
  QTest::keyClicks(&edit, "x");
  EXPECT_EQ(form_->eText->text(), "0");
  EXPECT_EQ(edit.text(), QStringLiteral("0"));
  EXPECT_EQ(form_->events, (std::vector<std::string>{"eTextChange:x", "eTextChange:0"}));
}

TEST_F(QtControlPeersTest, TypingWhileABoxIsOpenDoesNotReachTheProgram) {
  form_ = makeShownForm();
  auto& edit = widgetOf<QLineEdit>(*form_->eText);
  bool boxWasOpen = false;
  // Queued before the box opens, since showModalMessage does not return until the box is closed,
  // which the last line of this lambda does.
  QTimer::singleShot(0, [&] {
    boxWasOpen = modalBoxOpen();
    // Straight to the widget, past Qt's own blocking of other windows.
    edit.setText("start");
    // Moves the cursor to the end without selecting, so that a key let through would give "startx"
    // and show up in the checks.
    edit.end(false);
    QTest::keyClicks(&edit, "x");
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  showModalMessage("A box");
  EXPECT_TRUE(boxWasOpen);
  EXPECT_EQ(form_->eText->text(), "start");
  // The widget must hold the neutral text too, or window and program would disagree after the box.
  EXPECT_EQ(edit.text(), QStringLiteral("start"));
  EXPECT_TRUE(form_->events.empty());
}

TEST_F(QtControlPeersTest, LabelsSizeThemselvesToTheirTextUnlessFixed) {
  form_ = makeShownForm();
  auto& autoLabel = widgetOf<QLabel>(*form_->laAuto);
  auto& fixedLabel = widgetOf<QLabel>(*form_->laFixed);
  EXPECT_EQ(autoLabel.text(), QStringLiteral("A label sized to its text"));
  // The widget takes its size hint, and the checks that follow require the neutral bounds to take
  // the same size, so code that reads bounds() gets what is on screen.
  EXPECT_EQ(autoLabel.size(), autoLabel.sizeHint());
  EXPECT_GT(autoLabel.width(), 20);
  EXPECT_EQ(form_->laAuto->bounds().width, autoLabel.width());
  EXPECT_EQ(form_->laAuto->bounds().height, autoLabel.height());
  EXPECT_EQ(fixedLabel.size(), QSize(30, 13));
  // The bold face is taller than its 16-pixel row; its descenders must show.
  auto& boldLabel = widgetOf<QLabel>(*form_->laBold);
  EXPECT_GE(boldLabel.height(), QFontMetrics(boldLabel.font()).height());
  EXPECT_GT(boldLabel.height(), 16);
  EXPECT_EQ(form_->laBold->bounds().height, boldLabel.height());
  // The top stays at the row's 45; the extra height goes downwards.
  EXPECT_EQ(boldLabel.y(), 45);

  const int before = autoLabel.width();
  form_->laAuto->setCaption("A label sized to its text, now with more of it");
  EXPECT_EQ(autoLabel.text(), QStringLiteral("A label sized to its text, now with more of it"));
  // A caption set later measures the label again, in the neutral bounds too, while the fixed label
  // keeps 30 by 13 whatever its text needs.
  EXPECT_GT(autoLabel.width(), before);
  EXPECT_EQ(form_->laAuto->bounds().width, autoLabel.width());
  form_->laFixed->setCaption("Still fixed, whatever it says");
  EXPECT_EQ(fixedLabel.size(), QSize(30, 13));
  EXPECT_EQ(fixedLabel.text(), QStringLiteral("Still fixed, whatever it says"));
}

TEST_F(QtControlPeersTest, FontsAreTheLayoutFaces) {
  form_ = makeShownForm();
  const QFont window = qtWidget(*form_->laAuto)->font();
  EXPECT_EQ(window.pixelSize(), 10);
  EXPECT_FALSE(window.bold());
  const QFont bold = qtWidget(*form_->laBold)->font();
  EXPECT_EQ(bold.pixelSize(), 14);
  EXPECT_TRUE(bold.bold());
  // families() returns what was asked for, which need not be installed. QFontInfo below tells
  // about the face Qt really picked, so that is where the memo is checked for fixed pitch.
  EXPECT_EQ(bold.families().value(0), QStringLiteral("System"));
  const QWidget* memo = qtWidget(*form_->meLog);
  EXPECT_EQ(memo->font().pixelSize(), 13);
  EXPECT_EQ(memo->font().families().value(0), QStringLiteral("Courier New"));
  EXPECT_TRUE(QFontInfo(memo->font()).fixedPitch());
  EXPECT_EQ(memo->palette().color(QPalette::Text), QColor(Qt::black));
  EXPECT_EQ(qtWidget(*form_->mePane)->font().pixelSize(), 10);
}

TEST_F(QtControlPeersTest, CheckBoxShowsAndDeliversItsState) {
  form_ = makeShownForm();
  auto& check = widgetOf<QCheckBox>(*form_->cbOption);
  EXPECT_EQ(check.text(), QStringLiteral("Option"));
  EXPECT_FALSE(check.isChecked());
  EXPECT_EQ(check.width(), check.sizeHint().width());
  // Ticking the box from code is silent. The mouse click then turns true into false, so the one
  // event carries 0.
  form_->cbOption->setChecked(true);
  EXPECT_TRUE(check.isChecked());
  EXPECT_TRUE(form_->events.empty());
  QTest::mouseClick(&check, Qt::LeftButton);
  EXPECT_FALSE(form_->cbOption->isChecked());
  EXPECT_EQ(form_->events, std::vector<std::string>{"cbOptionClick:0"});
}

TEST_F(QtControlPeersTest, TabKeyFollowsTheLayoutsTabOrder) {
  form_ = makeShownForm();
  QWidget& window = windowOf(*form_);
  // Keyboard focus needs an active window, so the window is activated and the pending events are
  // processed before the first setFocus.
  window.activateWindow();
  QCoreApplication::processEvents();
  // eText 0, cbOption 1, buGo 2, mePane 3, meLog 4; labels take no focus.
  const std::vector<Control*> order = {form_->eText,  form_->cbOption, form_->buGo,
                                       form_->mePane, form_->meLog,    form_->eText};
  qtWidget(*order[0])->setFocus(Qt::TabFocusReason);
  for (std::size_t i = 1; i < order.size(); ++i) {
    // Sent to whatever has the focus now, so a memo that kept Tab as text would hold the focus and
    // fail the next check.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), qtWidget(*order[i])) << "after tab " << i;
  }
  EXPECT_EQ(qtWidget(*form_->laAuto)->focusPolicy(), Qt::NoFocus);
}

TEST_F(QtControlPeersTest, TimerRunsAQtTimerWhileEnabled) {
  form_ = makeShownForm();
  auto* peer = dynamic_cast<QtTimerPeer*>(form_->tiTick->peer());
  ASSERT_NE(peer, nullptr);
  EXPECT_FALSE(peer->qtimer().isActive());
  form_->tiTick->setEnabled(true);
  EXPECT_TRUE(peer->qtimer().isActive());
  EXPECT_EQ(peer->qtimer().interval(), 250);
  form_->tiTick->setInterval(40);
  EXPECT_EQ(peer->qtimer().interval(), 40);
  EXPECT_TRUE(peer->qtimer().isActive());
  // A QTimer with interval zero would fire on every pass of the event loop; here zero means
  // stopped, even while the neutral timer stays enabled.
  form_->tiTick->setInterval(0);
  EXPECT_FALSE(peer->qtimer().isActive());
  form_->tiTick->setInterval(40);
  form_->tiTick->setEnabled(false);
  EXPECT_FALSE(peer->qtimer().isActive());
}

TEST_F(QtControlPeersTest, QtTimerTickFiresTheTimerEvent) {
  form_ = makeShownForm();
  form_->tiTick->setEnabled(true);
  auto* peer = dynamic_cast<QtTimerPeer*>(form_->tiTick->peer());
  ASSERT_NE(peer, nullptr);
  // The tick Qt's event dispatcher delivers when the interval is over, without waiting for it.
  QTimer& qtimer = peer->qtimer();
  // QTimer compares the event's id with its own, so the event has to carry timerId() to count as a
  // tick.
  QTimerEvent tick(qtimer.timerId());
  QCoreApplication::sendEvent(&qtimer, &tick);
  EXPECT_TRUE(form_->events.empty()) << "handed on through the event queue";
  // The second half of the path: the timeout has just posted the tick, and the neutral handler
  // runs when posted events are delivered.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(form_->events, std::vector<std::string>{"tiTickTimer"});
}

// Qt never delivers a QTimer's timeout again while its slot runs; the neutral timer's ticks still
// arrive in a pump inside its own handler (a reading's wait), as on the other toolkits.
TEST_F(QtControlPeersTest, TicksArriveInAPumpInsideTheTimersOwnHandler) {
  form_ = makeShownForm();
  int ticks = 0;
  int nestedTicks = 0;
  bool inHandler = false;
  form_->tiTick->setHandler([&] {
    ++ticks;
    // A nested tick is counted and returns at once, which keeps the pumping one level deep.
    if (inHandler) {
      ++nestedTicks;
      return;
    }
    inHandler = true;
    // Pumps as the conversion wait does, until a tick arrives inside (or a deadline passes).
    QElapsedTimer waited;
    waited.start();
    while (nestedTicks == 0 && waited.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    inHandler = false;
  });
  // One millisecond lets a further tick fall due while the first handler is still pumping.
  form_->tiTick->setInterval(1);
  form_->tiTick->setEnabled(true);

  QElapsedTimer waited;
  waited.start();
  while (ticks == 0 && waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // The handler refers to locals of this test, and form_ outlives them, so the timer is switched
  // off before they go.
  form_->tiTick->setEnabled(false);

  EXPECT_GE(nestedTicks, 1);
  // ticks counts both kinds, so it must exceed nestedTicks by the outer ticks.
  EXPECT_GT(ticks, nestedTicks);
}

TEST_F(QtControlPeersTest, TimerTickThatDestroysTheFormIsSafe) {
  form_ = makeShownForm();
  form_->tiTick->setEnabled(true);
  // The handler destroys the form, and with it the timer whose tick is being handled. Once the
  // posted events have run, peer and qtimer must not be used again.
  form_->tiTick->setHandler([this] { form_.reset(); });
  auto* peer = dynamic_cast<QtTimerPeer*>(form_->tiTick->peer());
  ASSERT_NE(peer, nullptr);
  QTimer& qtimer = peer->qtimer();
  QTimerEvent tick(qtimer.timerId());
  QCoreApplication::sendEvent(&qtimer, &tick);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(form_, nullptr);
  // Deferred deletions are asked for by type, so that an object left to deleteLater goes now and
  // trouble in its destruction shows in this test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace qtm614::testing
