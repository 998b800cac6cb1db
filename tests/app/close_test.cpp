// Closing the main window: Quit and the close box run one sequence, once.

#include <filesystem>

#include "onewire/ibtmexpw.h"
#include "platform/tmex/testing/scripted_port.h"
#include "window_fixture.h"

namespace {

using qtm614::tmex::EntryPoint;
using qtm614::tmex::ScriptedPort;

// Each test compares the whole list of messages with this one text, so a close sequence that ran
// twice would show as a second entry.
constexpr char kClosingBox[] = "(Tmp for debugging) \"FormClose\" executed.";

class CloseTest : public WindowFixture {};

TEST_F(CloseTest, QuitAndTheCloseBoxEndTheSessionOnlyWhenItWasValid) {
  const struct {
    const char* way;
    bool viaQuit;
    bool sessionValid;
  } cases[] = {
      {"Quit", true, true},
      {"Quit", true, false},
      {"close box", false, true},
      {"close box", false, false},
  };
  for (const auto& c : cases) {
    ScriptedPort port;
    makeWindows();
    // All four cases open a session and hold a positive handle; only the flag set below differs.
    // What is tested is that closing goes by the flag, not by the handle.
    w().liSessHdl = TMExtendedStartSession(1, ScriptedPort::kPortType, nullptr);
    ASSERT_GT(w().liSessHdl, 0);
    w().boSessionValid = c.sessionValid;
    w().boReadingRepeatedly = true;
    w().tiReadRepeatedly->setInterval(1000);
    w().tiReadRepeatedly->setEnabled(true);
    bool endedBeforeSaving = false;
    // Runs at the moment the session is ended. No settings file and no message at that point
    // proves the order: end the session, then save, then show the box.
    port.onCall(EntryPoint::EndSession, [&](const qtm614::tmex::ScriptedCall&) {
      endedBeforeSaving = !std::filesystem::exists(settingsPath()) && messages().empty();
      return 1;
    });
    // Forgets what making the windows and opening the session recorded, so that the checks below
    // see closing alone.
    ui.clearBoxes();
    port.clearCalls();
    if (c.viaQuit) {
      ui.click(*w().buQuit);
    } else {
      closeMainWindow();
    }
    SCOPED_TRACE(std::string(c.way) + (c.sessionValid ? ", valid session" : ", no session"));
    EXPECT_TRUE(w().isClosed());
    EXPECT_TRUE(w().closingBegun);
    EXPECT_FALSE(w().tiReadRepeatedly->isEnabled());
    EXPECT_TRUE(w().boReadingRepeatedly) << "only the timer is stopped";
    // Ending the session is the only driver call that closing makes, and only for a valid one.
    ASSERT_EQ(port.calls().size(), c.sessionValid ? 1u : 0u);
    if (c.sessionValid) {
      EXPECT_EQ(port.calls().back().entry, EntryPoint::EndSession);
      EXPECT_EQ(port.calls().back().session, w().liSessHdl);
      EXPECT_TRUE(endedBeforeSaving);
    }
    EXPECT_TRUE(std::filesystem::exists(settingsPath()));
    EXPECT_EQ(messages(), std::vector<std::string>{kClosingBox});
    destroyWindows();
    // The next case takes a missing file as proof that nothing was saved yet, so this case's file
    // must not remain.
    std::filesystem::remove(settingsPath());
  }
}

TEST_F(CloseTest, ASecondCloseRequestDoesNothing) {
  ScriptedPort port;
  makeWindows();
  w().liSessHdl = TMExtendedStartSession(1, ScriptedPort::kPortType, nullptr);
  w().boSessionValid = true;
  ui.click(*w().buQuit);
  // With the first close's file deleted, a second save would show by the file coming back.
  std::filesystem::remove(settingsPath());
  ui.click(*w().buQuit);
  closeMainWindow();
  EXPECT_EQ(messages(), std::vector<std::string>{kClosingBox});
  EXPECT_EQ(port.count(EntryPoint::EndSession), 1u);
  EXPECT_FALSE(std::filesystem::exists(settingsPath()));
}

TEST_F(CloseTest, ACloseRequestFromInsideTheClosingBoxDoesNothing) {
  makeWindows();
  // The box now stays open until it is answered, so the callback that answers it has to be set up
  // before the click that opens it.
  ui.setBoxesAnswerAtOnce(false);
  // These start as true, the wrong answer, so the test also fails if the callback never runs.
  bool quitTaken = true;
  bool closeBoxTaken = true;
  bool secondCloseWent = true;
  clock->afterMs(10, [&] {
    ASSERT_TRUE(ui.boxOpen());
    quitTaken = ui.click(*w().buQuit);
    closeBoxTaken = ui.pressCloseBox(w());
    secondCloseWent = w().close();
    ui.answerBox();
  });
  ui.click(*w().buQuit);
  EXPECT_FALSE(quitTaken) << "no input reaches the windows while the box is open";
  EXPECT_FALSE(closeBoxTaken);
  EXPECT_FALSE(secondCloseWent) << "the close sequence runs once";
  EXPECT_EQ(messages(), std::vector<std::string>{kClosingBox});
  EXPECT_TRUE(w().isClosed());
}

TEST_F(CloseTest, ClosingTheMainWindowEndsTheMessageLoopWhileTheReadingsWindowIsUp) {
  makeWindows();
  // The click is queued ahead of the activation, so the start-up never runs.
  ui.postClick(*w().buQuit);
  readings().show();
  w().show();
  // The loop has to return by itself once the main window closes, although another window is still
  // visible.
  EXPECT_EQ(ui.runMessageLoop(), 0);
  EXPECT_TRUE(ui.quitRequested());
  EXPECT_TRUE(readings().isVisible()) << "the readings window is not closed by the program";
  EXPECT_FALSE(readings().isClosed());
  EXPECT_EQ(messages(), std::vector<std::string>{kClosingBox});
}

}  // namespace
