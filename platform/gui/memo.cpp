/*
 * Keeps a memo's lines in its store and tells the peer, when there is one, after each change, so
 * that a peer reading back finds the new state.
 */
#include "platform/gui/memo.h"

#include <algorithm>

namespace qtm614 {

Memo::Memo(Form& form, const LayoutRow& row) : Control(form, row) {
  const std::string_view text = row.text;
  if (text.empty()) return;
  // The layout lists the lines top first; each goes in below the ones before it.
  std::size_t start = 0;
  for (;;) {
    // After the last '\n' end is npos, and substr cuts the oversized length to what is left: "a\n"
    // gives the lines "a" and "".
    const std::size_t end = text.find('\n', start);
    store_.insert(store_.count(), text.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

void Memo::insertLine(int index, const std::string& text) {
  const int at = std::clamp(index, 0, lineCount());
  store_.insert(static_cast<std::size_t>(at), text);
  if (peer() != nullptr) peer()->lineInserted(at);
}

void Memo::clearLines() {
  store_.clear();
  if (peer() != nullptr) peer()->linesCleared();
}

std::string_view Memo::lineView(int index) const {
  if (index < 0 || index >= lineCount()) return {};
  return store_.line(static_cast<std::size_t>(index));
}

}  // namespace qtm614
