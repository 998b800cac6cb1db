#pragma once
// A multi-line text box used as a list of lines. An empty memo has no lines at all.

#include <QPlainTextEdit>
#include <string>

namespace qtm614 {

class Memo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit Memo(QWidget* parent = nullptr);

  // Inserts text as line index (0 is the top line; lineCount() appends), moving later lines down.
  void insertLine(int index, const std::string& text);
  void clearLines();
  int lineCount() const;
  // The text of line index, or "" when there is no such line.
  std::string line(int index) const;

 private:
  bool hasLines_ = false;
};

}  // namespace qtm614
