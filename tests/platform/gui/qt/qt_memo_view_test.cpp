// The memo view: the rows it draws from the line store, its scroll ranges, selection and copy.

#include "platform/gui/qt/qt_memo_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <string>

#include "tests/platform/gui/qt/test_form.h"

namespace qtm614::testing {
namespace {

std::string numbered(int i) { return "line " + std::to_string(i); }

// Fills memo with count numbered lines, "line 0" at the top, newest first as the program does.
void fill(Memo& memo, int count) {
  memo.clearLines();
  for (int i = count - 1; i >= 0; --i) memo.insertLine(0, numbered(i));
}

QImage drawn(MemoView& view) {
  view.viewport()->repaint();
  // grab() renders the whole viewport through a paint event of its own, so rowsDrawnLastPaint()
  // afterwards counts a full paint and not a partial update.
  return view.viewport()->grab().toImage();
}

class QtMemoViewTest : public QtBackendTest {
 protected:
  void SetUp() override { form_ = makeShownForm(); }
  MemoView& log() { return widgetOf<MemoView>(*form_->meLog); }
  MemoView& pane() { return widgetOf<MemoView>(*form_->mePane); }
};

TEST_F(QtMemoViewTest, ScrollBarsFollowTheLayout) {
  EXPECT_EQ(log().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(log().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(pane().verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_EQ(pane().horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST_F(QtMemoViewTest, ShowsTheInitialLinesOfTheLayout) {
  drawn(log());
  EXPECT_EQ(log().rowsDrawnLastPaint(), 3);
  drawn(pane());
  EXPECT_EQ(pane().rowsDrawnLastPaint(), 0);
}

TEST_F(QtMemoViewTest, VerticalRangeCountsTheRowsBeyondTheView) {
  fill(*form_->mePane, 100);
  QScrollBar* bar = pane().verticalScrollBar();
  const int rows = pane().fullRowsVisible();
  EXPECT_GT(rows, 3);
  EXPECT_EQ(bar->pageStep(), rows);
  // The bar counts in rows and its value is the top row, so the last position is the one that
  // shows the last full page. The range follows an insert at once, without an event loop turn.
  EXPECT_EQ(bar->maximum(), 100 - rows);
  form_->mePane->insertLine(0, "one more");
  EXPECT_EQ(bar->maximum(), 101 - rows);
  // Qt shows a bar that is needed at its next event loop turn.
  QCoreApplication::processEvents();
  EXPECT_TRUE(bar->isVisible());
}

TEST_F(QtMemoViewTest, HorizontalRangeFollowsTheWidestLine) {
  Memo& memo = *form_->mePane;
  memo.insertLine(0, "short");
  QScrollBar* bar = pane().horizontalScrollBar();
  EXPECT_EQ(bar->maximum(), 0);
  const std::string wide(120, 'W');
  memo.insertLine(1, wide);
  // Measured with the view's own font metrics, so the expected width holds for whatever font the
  // machine provides.
  const int width = pane().fontMetrics().horizontalAdvance(QString::fromStdString(wide));
  EXPECT_EQ(pane().widestLineWidth(), width);
  // The content is the line plus a margin on both sides; what does not fit into the viewport is
  // the scroll range.
  EXPECT_EQ(bar->maximum(), width + 2 * MemoView::kMargin - pane().viewport()->width());
  const int maximum = bar->maximum();
  // The widest line is not the newest: later, shorter lines leave the range alone.
  memo.insertLine(0, "shorter again");
  EXPECT_EQ(bar->maximum(), maximum);
  // Clearing must also forget the widest width, or an empty memo would keep a horizontal range.
  memo.clearLines();
  EXPECT_EQ(bar->maximum(), 0);
  EXPECT_EQ(pane().widestLineWidth(), 0);
}

TEST_F(QtMemoViewTest, ScrolledViewDrawsTheLinesInView) {
  fill(*form_->meLog, 1000);
  log().verticalScrollBar()->setValue(500);
  const QImage scrolled = drawn(log());
  const int rows = log().fullRowsVisible();
  // The extra row is the one cut off by the lower edge of the viewport.
  EXPECT_EQ(log().rowsDrawnLastPaint(), rows + 1);

  // The same rows in a memo that holds only them.
  auto reference = std::make_unique<TestForm>();
  reference->show();
  Memo& memo = *reference->meLog;
  memo.clearLines();
  // The bound is inclusive: the partly visible row at the bottom must be there too, or the two
  // images would differ in their last pixels.
  for (int i = 0; i <= rows; ++i) memo.insertLine(i, numbered(500 + i));
  const QImage expected = drawn(widgetOf<MemoView>(memo));
  // The vertical bar is always on in meLog, so both viewports are equally wide although one memo
  // holds 1000 lines and the other just a page.
  ASSERT_EQ(scrolled.size(), expected.size());
  EXPECT_TRUE(scrolled == expected);
  // And not the same as a view of other lines.
  log().verticalScrollBar()->setValue(501);
  EXPECT_FALSE(drawn(log()) == expected);
}

TEST_F(QtMemoViewTest, PaintDrawsOnlyTheVisibleRowsOfALargeMemo) {
  fill(*form_->meLog, 30000);
  log().verticalScrollBar()->setValue(29000);
  drawn(log());
  // The bounds allow for a view with or without a cut-off row; what matters is that the count does
  // not grow with the 30000 lines.
  EXPECT_LE(log().rowsDrawnLastPaint(), log().fullRowsVisible() + 1);
  EXPECT_GE(log().rowsDrawnLastPaint(), log().fullRowsVisible());
}

TEST_F(QtMemoViewTest, NewLineAtTheTopShowsWhenTheViewIsAtTheTop) {
  fill(*form_->meLog, 50);
  form_->meLog->insertLine(0, "newest");
  EXPECT_EQ(log().topRow(), 0);
  // rowAt() undoes rowRect(): the centre of a row's rectangle leads back to the same row.
  EXPECT_EQ(log().rowAt(log().rowRect(0).center().y()), 0);
  EXPECT_EQ(form_->meLog->line(log().topRow()), "newest");
}

TEST_F(QtMemoViewTest, NewLineAtTheTopLeavesAScrolledViewOnItsLines) {
  fill(*form_->meLog, 50);
  log().verticalScrollBar()->setValue(10);
  const QImage before = drawn(log());
  form_->meLog->insertLine(0, "newest");
  form_->meLog->insertLine(0, "newer still");
  // Two lines went in above top row 10, so the same lines now start at row 12 and the picture does
  // not change.
  EXPECT_EQ(log().topRow(), 12);
  EXPECT_EQ(form_->meLog->line(log().topRow()), numbered(10));
  EXPECT_TRUE(drawn(log()) == before);
  // A line that goes in below the view moves nothing.
  form_->meLog->insertLine(form_->meLog->lineCount(), "oldest");
  EXPECT_EQ(log().topRow(), 12);
}

// What the window shows of widget, as the toolkit last drew it (not drawn afresh for the grab).
QImage shown(QWidget& widget) {
  // Lets pending updates be painted first; the grab below only reads pixels that are already
  // there.
  QCoreApplication::processEvents();
  QWidget* window = widget.window();
  const QPoint at = widget.mapTo(window, QPoint(0, 0));
  // Both kinds of grab are converted to one format because QImage's comparison also fails on
  // differing formats.
  return window->screen()
      ->grabWindow(window->winId(), at.x(), at.y(), widget.width(), widget.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}
QImage shown(MemoView& view) { return shown(*view.viewport()); }

// This one runs a paint event, unlike shown(), and so replaces the count in rowsDrawnLastPaint();
// a test that reads the count must use shown().
QImage drawnAfresh(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  // Qt takes the filter off by itself when this object is destroyed, so a counter may die before
  // its widget.
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    // False passes the event on, so the widget still paints as usual.
    return false;
  }
};

TEST_F(QtMemoViewTest, DrawingAfterInsertsMatchesADrawingAfresh) {
  fill(*form_->meLog, 3);
  MemoView& view = log();
  // A highlighted row among the moving ones makes a wrongly moved or stale row visible in the
  // comparison.
  view.selectRows(1, 1);
  shown(view);
  struct Step {
    int scrollTo;
    std::vector<int> indexes;  // the lines inserted between two turns of the event loop
  };
  // The steps mix inserts above, inside and below the view, singly and several per turn, at the
  // top and scrolled. Before {0, {30}} the memo holds 3 + 1 + 2 + 2 + 2 + 3 = 13 lines, so index
  // 30 lies past its end.
  const Step steps[] = {{0, {0}},       {0, {0, 0}},       {0, {2, 2}}, {0, {0, 3}},
                        {0, {3, 0, 0}}, {0, {30}},         {5, {0, 0}}, {5, {7, 7}},
                        {5, {6, 0}},    {0, {0, 0, 0, 0}}, {3, {3, 3}}, {0, {1, 0, 1}}};
  int n = 0;
  for (const Step& step : steps) {
    // n counts the inserted lines, not the steps, so the traces read 0, 1, 3, 5 and so on.
    SCOPED_TRACE("step " + std::to_string(n));
    view.verticalScrollBar()->setValue(step.scrollTo);
    // Paints the scroll before the inserts, so that the next grab depends on the update for the
    // inserts alone.
    shown(view);
    for (int index : step.indexes) form_->meLog->insertLine(index, "new " + std::to_string(n++));
    const QImage afterInserts = shown(view);
    EXPECT_TRUE(afterInserts == drawnAfresh(*view.viewport()));
  }
}

TEST_F(QtMemoViewTest, InsertAtTheTopRedrawsOnlyTheNewRow) {
  fill(*form_->meLog, 100);
  MemoView& view = log();
  shown(view);
  form_->meLog->insertLine(0, "newest");
  shown(view);
  // The rows below are moved as pixels, not drawn again, and shown() adds no paint of its own to
  // this count.
  EXPECT_EQ(view.rowsDrawnLastPaint(), 1);
}

TEST_F(QtMemoViewTest, ScrollBarShowsTheRangeAsLinesArrive) {
  QScrollBar& bar = *log().verticalScrollBar();
  for (int i = 0; i < 40; ++i) {
    form_->meLog->insertLine(0, numbered(i));
    EXPECT_TRUE(shown(bar) == drawnAfresh(bar)) << "after line " << i;
  }
}

TEST_F(QtMemoViewTest, ScrollBarWhoseLookStaysIsNotRepainted) {
  // With 10000 lines, ten more change the slider by less than a pixel, so the bar has nothing new
  // to show.
  fill(*form_->meLog, 10000);
  QScrollBar& bar = *log().verticalScrollBar();
  shown(bar);
  PaintCounter counter(bar);
  for (int i = 0; i < 10; ++i) {
    form_->meLog->insertLine(0, numbered(i));
    shown(bar);
  }
  EXPECT_EQ(counter.paints, 0);
  // Scrolled to the end, the slider moves: the bar shows it.
  bar.setValue(bar.maximum());
  EXPECT_TRUE(shown(bar) == drawnAfresh(bar));
  EXPECT_GT(counter.paints, 0);
}

TEST_F(QtMemoViewTest, ClickAndShiftClickSelectRowsAndCtrlCCopiesThem) {
  fill(*form_->meLog, 20);
  MemoView& view = log();
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.rowRect(1).center());
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, view.rowRect(3).center());
  ASSERT_TRUE(view.selectedRows().has_value());
  EXPECT_EQ(*view.selectedRows(), std::pair(1, 3));
  // Emptied first, so the text found later can only come from this Ctrl+C.
  QApplication::clipboard()->clear();
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("line 1\nline 2\nline 3"));
}

TEST_F(QtMemoViewTest, DragSelectsTheRowsItPasses) {
  fill(*form_->meLog, 20);
  MemoView& view = log();
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, view.rowRect(4).center());
  QTest::mouseMove(view.viewport(), view.rowRect(2).center());
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, view.rowRect(2).center());
  ASSERT_TRUE(view.selectedRows().has_value());
  // The drag went upwards from 4 to 2; the pair still has the smaller row first, and both ends are
  // included.
  EXPECT_EQ(*view.selectedRows(), std::pair(2, 4));
}

TEST_F(QtMemoViewTest, SelectionStaysOnItsLinesWhenLinesArriveAtTheTop) {
  fill(*form_->meLog, 20);
  MemoView& view = log();
  view.selectRows(5, 6);
  form_->meLog->insertLine(0, "newest");
  EXPECT_EQ(*view.selectedRows(), std::pair(6, 7));
  EXPECT_EQ(view.selectedText(), QStringLiteral("line 5\nline 6"));
  form_->meLog->insertLine(7, "between");
  // The new line goes in between the selected rows 6 and 7, so the selection grows around it: its
  // end moves to 8.
  EXPECT_EQ(*view.selectedRows(), std::pair(6, 8));
}

TEST_F(QtMemoViewTest, CtrlASelectsEveryLine) {
  MemoView& view = log();
  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(view.selectedText(), QStringLiteral("first\nsecond\nthird"));
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("first\nsecond\nthird"));
}

TEST_F(QtMemoViewTest, SelectedRowsAreDrawnHighlighted) {
  MemoView& view = log();
  view.selectRows(1, 1);
  const QImage image = drawn(view);
  // The left margin holds no text: only the row's background shows there.
  const int x = MemoView::kMargin / 2;
  // Colours come from the view's palette, so the test does not depend on the style in use.
  const QColor highlight = view.palette().color(QPalette::Highlight);
  const QColor base = view.palette().color(QPalette::Base);
  EXPECT_EQ(image.pixelColor(x, view.rowRect(1).center().y()), highlight);
  EXPECT_EQ(image.pixelColor(x, view.rowRect(0).center().y()), base);
  EXPECT_EQ(image.pixelColor(x, view.rowRect(2).center().y()), base);
}

TEST_F(QtMemoViewTest, TypingDoesNotEditTheMemo) {
  MemoView& view = log();
  QTest::keyClicks(&view, "typed");
  QTest::keyClick(&view, Qt::Key_Return);
  QTest::keyClick(&view, Qt::Key_Backspace);
  EXPECT_EQ(form_->meLog->lineCount(), 3);
  EXPECT_EQ(form_->meLog->line(0), "first");
  EXPECT_EQ(form_->meLog->line(2), "third");
}

TEST_F(QtMemoViewTest, ClearingLeavesNoRowsNoRangeAndNoSelection) {
  // Scrolls and selects first, so that clearing has a position and a selection to reset.
  fill(*form_->meLog, 100);
  log().verticalScrollBar()->setValue(30);
  log().selectAll();
  form_->meLog->clearLines();
  EXPECT_EQ(log().verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(log().topRow(), 0);
  EXPECT_FALSE(log().selectedRows().has_value());
  drawn(log());
  EXPECT_EQ(log().rowsDrawnLastPaint(), 0);
}

}  // namespace
}  // namespace qtm614::testing
