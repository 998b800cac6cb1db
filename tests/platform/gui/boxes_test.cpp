// The modal boxes as the layers below the windows call them, routed through the backend.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_fixture.h"
#include "platform/gui/save_failed_box.h"
#include "platform/msgbox/message_box.h"

namespace gui_tests {
namespace {

class BoxesTest : public GuiFixture {};

TEST_F(BoxesTest, MessagesAndTheFailedSaveQuestionGoThroughTheBackendWithTheTitle) {
  qtm614::setApplicationTitle("QTM614");
  // One answer is queued for two questions: the first takes TryAgain, and the second finds none
  // left and gets CloseWithoutSaving.
  ui.queueSaveFailedAnswer(qtm614::SaveFailedChoice::TryAgain);
  bool openWhileShown = false;
  // Looks at modalBoxOpen while a box is up, as it is false again by the time showMessage has
  // returned.
  ui.onBoxOpen(
      [&](const qtm614::HeadlessBackend::Box&) { openWhileShown = qtm614::modalBoxOpen(); });
  qtm614::showMessage("from the 1-Wire layer");
  EXPECT_TRUE(openWhileShown);
  EXPECT_EQ(qtm614::askAfterFailedSave("could not save"), qtm614::SaveFailedChoice::TryAgain);
  EXPECT_EQ(qtm614::askAfterFailedSave("again"), qtm614::SaveFailedChoice::CloseWithoutSaving);
  EXPECT_FALSE(qtm614::modalBoxOpen());
  // One message and two questions; the check also guards the indexing below.
  ASSERT_EQ(ui.boxes().size(), 3u);
  EXPECT_EQ(ui.boxes()[0].title, "QTM614");
  EXPECT_FALSE(ui.boxes()[0].question);
  EXPECT_TRUE(ui.boxes()[1].question);
  EXPECT_EQ(ui.boxTexts(),
            (std::vector<std::string>{"from the 1-Wire layer", "could not save", "again"}));
}

TEST(BoxesWithoutBackend, TheFailedSaveQuestionAnswersCloseSoNothingLocksTheUserIn) {
  std::vector<std::string> asked;
  // Installing returns the function that was there before. It is kept and put back at the end
  // because the installed function is shared by the whole program.
  qtm614::SaveFailedBoxFunction original =
      qtm614::installSaveFailedBox([&asked](const std::string& text) {
        asked.push_back(text);
        return qtm614::SaveFailedChoice::TryAgain;
      });
  EXPECT_EQ(qtm614::askAfterFailedSave("first"), qtm614::SaveFailedChoice::TryAgain);
  // With no function installed the question is not shown and the answer is to close, so the
  // recorder sees only "first".
  qtm614::installSaveFailedBox(nullptr);
  EXPECT_EQ(qtm614::askAfterFailedSave("second"), qtm614::SaveFailedChoice::CloseWithoutSaving);
  EXPECT_EQ(asked, std::vector<std::string>{"first"});
  qtm614::installSaveFailedBox(std::move(original));
}

}  // namespace
}  // namespace gui_tests
