// Prints, as "LEFT TOP WIDTH HEIGHT", the part of the screen where the readings memo shows its
// lines when both windows stand where their layout tables put them (as with no window manager):
// the memo's rectangle without its frame and its vertical scroll bar, and right of the main
// window, which covers the readings window's left part, and of the boxes centred on it.

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "app/qtm614u1.h"
#include "readings/readings_window.h"

namespace {

// What a backend may draw inside a memo's rectangle besides its lines; generous for any style.
constexpr int kFrameAllowance = 4;
constexpr int kScrollBarAllowance = 24;
// How far a box centred on the main window may stand out of it sideways (the start-up's failure
// box does by 24 px under Xvfb).
constexpr int kBoxOverhang = 32;

}  // namespace

int main() {
  const qtm614::Rect window = kTReadingsF1Layout.bounds;
  const qtm614::LayoutRow* memo = nullptr;
  for (const qtm614::LayoutRow& row : kTReadingsF1Layout.rows) {
    if (std::string_view(row.name) == "meReadings") memo = &row;
  }
  if (memo == nullptr || memo->scrollBars != qtm614::ScrollBars::Vertical) {
    std::fprintf(stderr, "readings_memo_rectangle: the layout has no meReadings as expected\n");
    return 1;
  }
  const qtm614::Rect main = kTqtm614f1Layout.bounds;
  const int memoLeft = window.left + memo->bounds.left;
  const int memoTop = window.top + memo->bounds.top;
  const int left = std::max(memoLeft + kFrameAllowance, main.left + main.width + kBoxOverhang);
  const int top = memoTop + kFrameAllowance;
  const int right = memoLeft + memo->bounds.width - kFrameAllowance - kScrollBarAllowance;
  const int bottom = memoTop + memo->bounds.height - kFrameAllowance;
  if (right <= left || bottom <= top) {
    std::fprintf(stderr, "readings_memo_rectangle: the main window covers the whole memo\n");
    return 1;
  }
  std::printf("%d %d %d %d\n", left, top, right - left, bottom - top);
  return 0;
}
