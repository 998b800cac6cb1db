#pragma once
// A multi-line memo shown from its line store. The program writes it; the user can select and
// copy lines but not type into it. An empty memo has no lines.

#include <string>
#include <string_view>

#include "platform/gui/control.h"
#include "platform/gui/line_store.h"

namespace qtm614 {

class Memo : public Control {
 public:
  // The layout's text gives the initial lines, separated by '\n'.
  Memo(Form& form, const LayoutRow& row);

  // Inserts text as line index (0 is the top line; lineCount() or more appends at the bottom).
  void insertLine(int index, const std::string& text);
  void clearLines();
  int lineCount() const { return static_cast<int>(store_.count()); }
  // The text of line index, or "" when there is no such line.
  std::string line(int index) const { return std::string(lineView(index)); }
  std::string_view lineView(int index) const;

  const LineStore& store() const { return store_; }

 private:
  LineStore store_;
};

}  // namespace qtm614
