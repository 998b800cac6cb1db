#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/qt_boxes.h"
#include "platform/gui/save_failed_box.h"

namespace {

TEST(BoxText, EveryKindOfLineEndBecomesOneLineBreak) {
  const struct {
    std::string in;
    QString out;
  } cases[] = {
      {"one line", "one line"}, {"a\rb", "a\nb"},   {"a\r\nb", "a\nb"}, {"a\nb", "a\nb"},
      {"a\r\rb", "a\n\nb"},     {"end\r", "end\n"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(qtm614::toBoxText(c.in), c.out) << c.in;
}

TEST(SaveFailedBox, InstalledFunctionAnswersAndIsReplacedInTurn) {
  std::vector<std::string> asked;
  qtm614::SaveFailedBoxFunction original =
      qtm614::installSaveFailedBox([&asked](const std::string& text) {
        asked.push_back(text);
        return qtm614::SaveFailedChoice::TryAgain;
      });
  EXPECT_EQ(qtm614::askAfterFailedSave("first"), qtm614::SaveFailedChoice::TryAgain);
  EXPECT_EQ(asked, std::vector<std::string>{"first"});

  // Without an installed box the answer is to close, so that nothing can lock the user in.
  qtm614::installSaveFailedBox(nullptr);
  EXPECT_EQ(qtm614::askAfterFailedSave("second"), qtm614::SaveFailedChoice::CloseWithoutSaving);
  EXPECT_EQ(asked.size(), 1u);
  qtm614::installSaveFailedBox(std::move(original));
}

}  // namespace
