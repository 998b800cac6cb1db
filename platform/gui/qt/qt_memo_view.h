#pragma once
// A memo's peer: a scroll area of our own that draws the visible rows straight from the memo's
// line store, so a memo costs the store's bytes and nothing per line here. The vertical bar counts
// rows, the horizontal one pixels up to the widest line. Lines can be selected with the mouse
// (drag, shift-click) or Ctrl+A and copied with Ctrl+C; nothing can be typed in.

#include <QAbstractScrollArea>
#include <QPainter>
#include <QString>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/gui/memo.h"
#include "platform/gui/qt/qt_control_peers.h"

namespace qtm614 {

class MemoView : public QAbstractScrollArea {
 public:
  MemoView(const Memo& memo, QWidget* parent);

  // The store changed: a line went in at index, or all lines went.
  void lineInserted(int index);
  void linesCleared();

  // The line drawn at the top, the height of a row and how many rows fit entirely.
  int topRow() const;
  int rowHeight() const { return rowHeight_; }
  int fullRowsVisible() const;
  // The line under the viewport's y (can be outside the lines).
  int rowAt(int y) const;
  // The row of line in viewport coordinates.
  QRect rowRect(int line) const;
  int widestLineWidth() const { return widest_; }
  // Rows the last paint drew.
  int rowsDrawnLastPaint() const { return rowsDrawn_; }

  // The selected lines, first and last, top to bottom.
  std::optional<std::pair<int, int>> selectedRows() const;
  // Selects from anchor to current, each clamped to the lines.
  void selectRows(int anchor, int current);
  void selectAll();
  void clearSelection();
  // The selected lines joined by line feeds.
  QString selectedText() const;
  // Puts the selected lines on the clipboard.
  void copy() const;

  // Space between the frame and the text, as in Qt's own text views.
  static constexpr int kMargin = 4;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void fillBackground(QPainter& painter, const QRect& area) const;
  void takeFontMetrics();
  // Widens the horizontal range for a line if it is wider than every line before.
  void noteLineWidth(std::string_view line);
  void measureAllLines();
  void updateScrollRanges();
  int clampedRow(int row) const;

  const Memo& memo_;
  int rowHeight_ = 1;
  int ascent_ = 0;
  int maxCharWidth_ = 0;
  int widest_ = 0;
  int anchor_ = -1;  // -1: nothing selected
  int current_ = -1;
  bool selecting_ = false;
  bool keepingContent_ = false;  // a scroll that follows the lines; what is shown stays
  int rowsDrawn_ = 0;
};

class QtMemoPeer : public QtControlPeer {
 public:
  QtMemoPeer(Memo& memo, QWidget* parent);
  void lineInserted(int index) override { view_->lineInserted(index); }
  void linesCleared() override { view_->linesCleared(); }

  MemoView* view() const { return view_; }

 private:
  MemoView* view_;
};

}  // namespace qtm614
