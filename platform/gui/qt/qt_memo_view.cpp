/*
 * Draws a memo's lines as rows of equal height and lets the user select and copy whole rows. The
 * view keeps no text: it reads the memo, so lineInserted and linesCleared must be called after the
 * memo has changed. The vertical scroll bar counts rows, its value being the top row, while the
 * horizontal one counts pixels; painting, mouse handling and insertion derive their positions from
 * these. The selection is the row pair anchor_ and current_, both -1 when there is none.
 */
#include "platform/gui/qt/qt_memo_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QtMath>
#include <algorithm>

#include "platform/gui/qt/qt_quiet_scroll_bar.h"

namespace qtm614 {
namespace {

// Bytes that are not valid UTF-8 turn into replacement characters; the stored line is unaffected.
QString toQString(std::string_view line) {
  return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

}  // namespace

MemoView::MemoView(const Memo& memo, QWidget* parent) : QAbstractScrollArea(parent), memo_(memo) {
  setVerticalScrollBar(new QuietScrollBar(Qt::Vertical, this));
  setHorizontalScrollBar(new QuietScrollBar(Qt::Horizontal, this));
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  // The paint fills every pixel it is asked for, so Qt need neither clear the viewport first nor
  // repaint what lies under it, and a scroll can move the pixels already drawn.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  switch (memo.row().scrollBars) {
    case ScrollBars::None:
      setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      break;
    case ScrollBars::Vertical:
      setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      break;
    case ScrollBars::Both:
      setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      break;
  }
  // The order matters: measuring uses the character width taken first, and the ranges use both the
  // row height and the widest line.
  takeFontMetrics();
  measureAllLines();
  updateScrollRanges();
}

void MemoView::takeFontMetrics() {
  const QFontMetrics metrics(font());
  // Rows as high as Qt's text layout makes a line: ascent and descent, rounded up.
  rowHeight_ = std::max(1, qCeil(QFontMetricsF(font()).height()));
  ascent_ = metrics.ascent();
  maxCharWidth_ = metrics.maxWidth();
  horizontalScrollBar()->setSingleStep(std::max(1, metrics.averageCharWidth()));
}

// The byte count stands in for the character count, which is never larger in UTF-8. With widest_
// at 1000 and a widest character of 20 pixels, a line of 50 bytes is skipped and one of 51 is
// measured. Here widest_ can only grow.
void MemoView::noteLineWidth(std::string_view line) {
  // No character is wider than the face's widest, so a line that short needs no measuring.
  if (maxCharWidth_ > 0 &&
      static_cast<long long>(line.size()) * maxCharWidth_ <= static_cast<long long>(widest_)) {
    return;
  }
  widest_ = std::max(widest_, fontMetrics().horizontalAdvance(toQString(line)));
}

void MemoView::measureAllLines() {
  widest_ = 0;
  for (int i = 0, n = memo_.lineCount(); i < n; ++i) noteLineWidth(memo_.lineView(i));
}

int MemoView::topRow() const { return verticalScrollBar()->value(); }

int MemoView::fullRowsVisible() const {
  // A row cut off at the bottom does not count: 205 pixels below the margin hold 12 full rows of
  // 16. The minimum of 1 keeps paging possible in a very low viewport.
  return std::max(1, (viewport()->height() - kMargin) / rowHeight_);
}

int MemoView::rowAt(int y) const {
  const int offset = y - kMargin;
  // Rounds down above the first row too, where plain division would round towards 0: with rows of
  // 16, an offset of -1 gives -1 and -17 gives -2. The result can lie outside the memo, so callers
  // clamp it.
  const int rows = offset >= 0 ? offset / rowHeight_ : -((rowHeight_ - 1 - offset) / rowHeight_);
  return topRow() + rows;
}

QRect MemoView::rowRect(int line) const {
  return {0, kMargin + (line - topRow()) * rowHeight_, viewport()->width(), rowHeight_};
}

int MemoView::clampedRow(int row) const {
  // An empty memo gives 0 although it has no row 0; selectRows and selectedRows deal with that
  // case before they call this.
  return std::clamp(row, 0, std::max(0, memo_.lineCount() - 1));
}

void MemoView::updateScrollRanges() {
  const int rows = fullRowsVisible();
  QScrollBar* vertical = verticalScrollBar();
  vertical->setPageStep(rows);
  // The last value puts the final line in the lowest full row: 100 lines with 12 full rows give 0
  // to 88.
  vertical->setRange(0, std::max(0, memo_.lineCount() - rows));
  QScrollBar* horizontal = horizontalScrollBar();
  const int width = viewport()->width();
  horizontal->setPageStep(std::max(1, width));
  horizontal->setRange(0, std::max(0, widest_ + 2 * kMargin - width));
}

void MemoView::lineInserted(int index) {
  const int top = topRow();
  const int widestBefore = widest_;
  noteLineWidth(memo_.lineView(index));
  // A line no wider than the widest so far leaves the horizontal range as it is, so raising the
  // vertical maximum is enough.
  if (widest_ != widestBefore) {
    updateScrollRanges();
  } else {
    QScrollBar* vertical = verticalScrollBar();
    vertical->setMaximum(std::max(0, memo_.lineCount() - fullRowsVisible()));
  }
  // Selected lines stay selected where they moved to.
  if (anchor_ >= index) ++anchor_;
  // Without a selection both are -1, below every index, and stay so.
  if (current_ >= index) ++current_;
  // At the top the newest line comes into view; scrolled down, the lines on show stay there.
  if (top > 0 && index <= top) {
    // Rows 5 to 16 become rows 6 to 17 with the same text, so the pixels on screen are still
    // right. The flag stops scrollContentsBy, which setValue triggers, from repainting them. The
    // maximum was raised above, so top + 1 is in range.
    keepingContent_ = true;
    verticalScrollBar()->setValue(top + 1);
    keepingContent_ = false;
    return;
  }
  // The row after the full ones may be partly visible: with top 0 and 12 full rows, index 12 is
  // still drawn and 13 is not.
  if (index > top + fullRowsVisible()) return;
  // The rows from index on move down one row; only the row that opens up is drawn anew.
  const int y = rowRect(index).top();
  viewport()->scroll(0, rowHeight_, QRect(0, y, viewport()->width(), viewport()->height() - y));
}

void MemoView::linesCleared() {
  anchor_ = current_ = -1;
  selecting_ = false;
  widest_ = 0;
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  updateScrollRanges();
  viewport()->update();
}

// Gives the first and last row in rising order whichever way the selection was made: anchor 7 and
// current 3 give 3 to 7.
std::optional<std::pair<int, int>> MemoView::selectedRows() const {
  if (anchor_ < 0 || memo_.lineCount() == 0) return std::nullopt;
  return std::pair(clampedRow(std::min(anchor_, current_)),
                   clampedRow(std::max(anchor_, current_)));
}

void MemoView::selectRows(int anchor, int current) {
  if (memo_.lineCount() == 0) {
    clearSelection();
    return;
  }
  // The two ends keep their roles rather than being sorted, so a later shift-click or drag still
  // extends from the anchor.
  anchor_ = clampedRow(anchor);
  current_ = clampedRow(current);
  viewport()->update();
}

void MemoView::selectAll() { selectRows(0, memo_.lineCount() - 1); }

void MemoView::clearSelection() {
  anchor_ = current_ = -1;
  viewport()->update();
}

QString MemoView::selectedText() const {
  const auto rows = selectedRows();
  if (!rows) return {};
  std::size_t bytes = 0;
  // Adding up the sizes first, with one byte per line for the break, lets the text grow without
  // reallocation.
  for (int i = rows->first; i <= rows->second; ++i) bytes += memo_.lineView(i).size() + 1;
  QByteArray text;
  text.reserve(static_cast<qsizetype>(bytes));
  for (int i = rows->first; i <= rows->second; ++i) {
    if (i > rows->first) text.append('\n');
    const std::string_view line = memo_.lineView(i);
    text.append(line.data(), static_cast<qsizetype>(line.size()));
  }
  return QString::fromUtf8(text);
}

void MemoView::copy() const {
  // Without a selection the clipboard keeps what it holds.
  if (selectedRows()) QApplication::clipboard()->setText(selectedText());
}

void MemoView::paintEvent(QPaintEvent* e) {
  rowsDrawn_ = 0;
  QPainter painter(viewport());
  // Comes before the test for an empty memo, because Qt does not clear an opaque viewport itself
  // and old pixels would remain.
  fillBackground(painter, e->rect());
  const int count = memo_.lineCount();
  if (count == 0) return;
  const int top = topRow();
  // An exposed top margin makes rowAt return top - 1, a row that is scrolled out of view; the
  // maximum leaves it out.
  const int first = std::max(top, rowAt(e->rect().top()));
  const int last = std::min(count - 1, rowAt(e->rect().bottom()));
  const int x = kMargin - horizontalScrollBar()->value();
  const auto selected = selectedRows();
  const QColor text = palette().color(QPalette::Text);
  const QColor highlightedText = palette().color(QPalette::HighlightedText);
  const QColor highlight = palette().color(QPalette::Highlight);
  painter.setPen(text);
  for (int line = first; line <= last; ++line) {
    const QRect row = rowRect(line);
    const bool isSelected = selected && line >= selected->first && line <= selected->second;
    if (isSelected) {
      painter.fillRect(row, highlight);
      painter.setPen(highlightedText);
    }
    // drawText takes the baseline, which lies ascent_ below the top of the row.
    painter.drawText(x, row.top() + ascent_, toQString(memo_.lineView(line)));
    if (isSelected) painter.setPen(text);
    ++rowsDrawn_;
  }
}

void MemoView::fillBackground(QPainter& painter, const QRect& area) const {
  // In bands: Qt hands a fill of more than about a hundred pixel lines to its thread pool, which
  // costs a text view far more than it saves.
  constexpr int kBand = 64;
  const QColor base = palette().color(QPalette::Base);
  // bottom() is the last pixel line inside the area, hence the + 1: an area 150 high is filled in
  // bands of 64, 64 and 22.
  for (int y = area.top(); y <= area.bottom(); y += kBand) {
    painter.fillRect(QRect(area.left(), y, area.width(), std::min(kBand, area.bottom() + 1 - y)),
                     base);
  }
}

void MemoView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  // The height decides how many full rows fit and the width how far the text can scroll sideways.
  updateScrollRanges();
}

void MemoView::changeEvent(QEvent* e) {
  QAbstractScrollArea::changeEvent(e);
  // Also runs when setUpControlWidget gives the view its row's font, after the constructor has
  // measured with the earlier one.
  if (e->type() != QEvent::FontChange) return;
  takeFontMetrics();
  measureAllLines();
  updateScrollRanges();
  viewport()->update();
}

void MemoView::scrollContentsBy(int, int) {
  // Painting reads its position from the scroll bars, so a repaint is all that a scroll needs.
  if (!keepingContent_) viewport()->update();
}

void MemoView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(e);
    return;
  }
  const int row = rowAt(e->position().toPoint().y());
  if ((e->modifiers() & Qt::ShiftModifier) != 0 && anchor_ >= 0) {
    selectRows(anchor_, row);
  } else {
    selectRows(row, row);
  }
  // In an empty memo selectRows leaves anchor_ at -1, and no drag begins.
  selecting_ = anchor_ >= 0;
}

void MemoView::mouseMoveEvent(QMouseEvent* e) {
  if (!selecting_ || (e->buttons() & Qt::LeftButton) == 0) {
    QAbstractScrollArea::mouseMoveEvent(e);
    return;
  }
  const int y = e->position().toPoint().y();
  // Dragging past the top or bottom edge scrolls a row at a time.
  if (y < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (y >= viewport()->height()) {
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  }
  // Worked out after the scroll above, since rowAt depends on the top row; the drag thus follows
  // the rows coming into view.
  const int row = clampedRow(rowAt(y));
  if (row != current_) selectRows(anchor_, row);
}

void MemoView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !selecting_) {
    QAbstractScrollArea::mouseReleaseEvent(e);
    return;
  }
  selecting_ = false;
  // X11's primary selection takes what the mouse selected, as in any text view.
  QClipboard* clipboard = QApplication::clipboard();
  if (clipboard->supportsSelection() && selectedRows()) {
    clipboard->setText(selectedText(), QClipboard::Selection);
  }
}

void MemoView::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::Copy)) {
    copy();
  } else if (e->matches(QKeySequence::SelectAll)) {
    selectAll();
  } else if (e->key() == Qt::Key_Home) {
    verticalScrollBar()->setValue(0);
  } else if (e->key() == Qt::Key_End) {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  } else {
    // The base class handles the remaining keys, such as the arrows. Returning here leaves it to
    // decide whether the event was accepted.
    QAbstractScrollArea::keyPressEvent(e);
    return;
  }
  e->accept();
}

void MemoView::contextMenuEvent(QContextMenuEvent* e) {
  QMenu menu(this);
  // The event loop runs on while the menu is open, so lines may arrive meanwhile; copy reads the
  // selection when it is chosen, not when the menu opens.
  QAction* copyAction = menu.addAction(QStringLiteral("&Copy"), [this] { copy(); });
  copyAction->setShortcut(QKeySequence::Copy);
  copyAction->setEnabled(selectedRows().has_value());
  QAction* allAction = menu.addAction(QStringLiteral("Select &All"), [this] { selectAll(); });
  allAction->setShortcut(QKeySequence::SelectAll);
  allAction->setEnabled(memo_.lineCount() > 0);
  menu.exec(e->globalPos());
}

QtMemoPeer::QtMemoPeer(Memo& memo, QWidget* parent)
    : QtControlPeer(memo, new MemoView(memo, parent)), view_(static_cast<MemoView*>(widget())) {
  // The static type of view_ is enough here: font, colours, focus and place are set as for any
  // other control widget.
  setUpControlWidget(*view_, memo);
}

}  // namespace qtm614
