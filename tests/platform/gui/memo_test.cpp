/*
 * Exercises a Memo on its own, without a form: lines are inserted by index, read back through
 * linesOf and cleared, with the count checked along the way. Several tests guard the difference
 * between a memo with no lines and one holding a single blank line. One edits through the text
 * cursor, so the count must follow the document and not just the insertLine calls.
 */
#include "platform/gui/memo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> linesOf(const qtm614::Memo& memo) {
  std::vector<std::string> lines;
  for (int i = 0; i < memo.lineCount(); ++i) lines.push_back(memo.line(i));
  return lines;
}

using Lines = std::vector<std::string>;

TEST(Memo, EmptyMemoHasNoLines) {
  qtm614::Memo memo;
  EXPECT_EQ(memo.lineCount(), 0);
  EXPECT_EQ(memo.line(0), "");
}

TEST(Memo, InsertingAtTheTopPutsTheNewestLineFirst) {
  qtm614::Memo memo;
  memo.insertLine(0, "first");
  memo.insertLine(0, "second");
  memo.insertLine(0, "");
  EXPECT_EQ(linesOf(memo), (Lines{"", "second", "first"}));
}

TEST(Memo, AnEmptyLineInAnEmptyMemoIsOneLine) {
  qtm614::Memo memo;
  // A Qt text document has one block even when empty, so the block count alone cannot tell this
  // state from an empty memo.
  memo.insertLine(0, "");
  EXPECT_EQ(memo.lineCount(), 1);
  EXPECT_EQ(memo.line(0), "");
}

TEST(Memo, InsertsInTheMiddleAndAtTheEnd) {
  qtm614::Memo memo;
  memo.insertLine(0, "c");
  memo.insertLine(0, "a");
  memo.insertLine(1, "b");
  memo.insertLine(3, "d");
  EXPECT_EQ(linesOf(memo), (Lines{"a", "b", "c", "d"}));
}

TEST(Memo, ClearingRemovesEveryLineIncludingTheLayoutText) {
  qtm614::Memo memo;
  memo.setPlainText("meMsgs");
  EXPECT_EQ(linesOf(memo), (Lines{"meMsgs"}));
  memo.clearLines();
  EXPECT_EQ(memo.lineCount(), 0);
  memo.insertLine(0, "after");
  EXPECT_EQ(linesOf(memo), (Lines{"after"}));
}

TEST(Memo, AMemoEmptiedByTheUserHasNoLines) {
  qtm614::Memo memo;
  memo.insertLine(0, "a");
  memo.insertLine(0, "b");
  // The memos take typing: select everything and delete it, as the keyboard does.
  memo.selectAll();
  memo.textCursor().removeSelectedText();
  EXPECT_EQ(memo.lineCount(), 0);
  // The empty block left by the deletion must be taken over by the new line; otherwise a blank
  // line would follow "c".
  memo.insertLine(0, "c");
  EXPECT_EQ(linesOf(memo), (Lines{"c"}));
}

TEST(Memo, OutOfRangeLinesAreEmpty) {
  qtm614::Memo memo;
  memo.insertLine(0, "only");
  EXPECT_EQ(memo.line(-1), "");
  EXPECT_EQ(memo.line(1), "");
}

TEST(Memo, KeepsNoUndoHistoryOfItsLines) {
  qtm614::Memo memo;
  memo.insertLine(0, "a");
  memo.insertLine(0, "b");
  EXPECT_FALSE(memo.document()->isUndoAvailable());
  // With no history kept, undo has nothing to take back and both lines stay.
  memo.undo();
  EXPECT_EQ(memo.lineCount(), 2);
}

TEST(Memo, KeepsEveryLine) {
  qtm614::Memo memo;
  for (int i = 0; i < 2000; ++i) memo.insertLine(0, std::to_string(i));
  EXPECT_EQ(memo.lineCount(), 2000);
  EXPECT_EQ(memo.line(0), "1999");
  EXPECT_EQ(memo.line(1999), "0");
}

}  // namespace
