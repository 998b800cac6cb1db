#include "platform/gui/memo.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace qtm614 {

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) {
  // The memos grow for as long as the program runs; an undo history would hold every line twice.
  setUndoRedoEnabled(false);
  // Text deleted by the user down to nothing leaves no lines, as in a memo never written to.
  connect(document(), &QTextDocument::contentsChanged, this, [this] {
    if (document()->isEmpty()) hasLines_ = false;
  });
}

void Memo::insertLine(int index, const std::string& text) {
  const QString line = QString::fromStdString(text);
  const int count = lineCount();
  if (index < 0) index = 0;
  if (index > count) index = count;
  QTextCursor cursor(document());
  if (count == 0) {
    cursor.insertText(line);
  } else if (index == count) {
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\n") + line);
  } else {
    cursor.setPosition(document()->findBlockByNumber(index).position());
    cursor.insertText(line + QStringLiteral("\n"));
  }
  hasLines_ = true;
}

void Memo::clearLines() {
  clear();
  hasLines_ = false;
}

int Memo::lineCount() const {
  const QTextDocument* doc = document();
  if (!hasLines_ && doc->blockCount() == 1 && doc->firstBlock().length() <= 1) return 0;
  return doc->blockCount();
}

std::string Memo::line(int index) const {
  if (index < 0 || index >= lineCount()) return {};
  return document()->findBlockByNumber(index).text().toStdString();
}

}  // namespace qtm614
