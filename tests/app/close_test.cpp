// Closing the main window: Quit and the close box run one sequence, once.

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "onewire/ibtmexpw.h"
#include "platform/tmex/testing/scripted_port.h"
#include "window_fixture.h"

namespace {

using qtm614::tmex::EntryPoint;
using qtm614::tmex::ScriptedPort;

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
    w().liSessHdl = TMExtendedStartSession(1, ScriptedPort::kPortType, nullptr);
    ASSERT_GT(w().liSessHdl, 0);
    w().boSessionValid = c.sessionValid;
    w().boReadingRepeatedly = true;
    w().tiReadRepeatedly.start(1000);
    bool endedBeforeSaving = false;
    port.onCall(EntryPoint::EndSession, [&](const qtm614::tmex::ScriptedCall&) {
      endedBeforeSaving = !std::filesystem::exists(settingsPath()) && messages.empty();
      return 1;
    });
    messages.clear();
    port.clearCalls();
    if (c.viaQuit) {
      w().buQuit->click();
    } else {
      closeMainWindow();
    }
    SCOPED_TRACE(std::string(c.way) + (c.sessionValid ? ", valid session" : ", no session"));
    EXPECT_TRUE(w().isClosed());
    EXPECT_TRUE(w().closingBegun);
    EXPECT_FALSE(w().tiReadRepeatedly.isActive());
    EXPECT_TRUE(w().boReadingRepeatedly) << "only the timer is stopped";
    // Ending the session is the only driver call that closing makes, and only for a valid one.
    ASSERT_EQ(port.calls().size(), c.sessionValid ? 1u : 0u);
    if (c.sessionValid) {
      EXPECT_EQ(port.calls().back().entry, EntryPoint::EndSession);
      EXPECT_EQ(port.calls().back().session, w().liSessHdl);
      EXPECT_TRUE(endedBeforeSaving);
    }
    EXPECT_TRUE(std::filesystem::exists(settingsPath()));
    EXPECT_EQ(messages, std::vector<std::string>{kClosingBox});
    destroyWindows();
    std::filesystem::remove(settingsPath());
  }
}

TEST_F(CloseTest, ASecondCloseRequestDoesNothing) {
  ScriptedPort port;
  makeWindows();
  w().liSessHdl = TMExtendedStartSession(1, ScriptedPort::kPortType, nullptr);
  w().boSessionValid = true;
  w().buQuit->click();
  std::filesystem::remove(settingsPath());
  w().buQuit->click();
  closeMainWindow();
  EXPECT_EQ(messages, std::vector<std::string>{kClosingBox});
  EXPECT_EQ(port.count(EntryPoint::EndSession), 1u);
  EXPECT_FALSE(std::filesystem::exists(settingsPath()));
}

TEST_F(CloseTest, ACloseRequestFromInsideTheClosingBoxDoesNothing) {
  makeWindows();
  int closingBoxes = 0;
  qtm614::installMessageBox([&](const std::string& text) {
    messages.push_back(text);
    ++closingBoxes;
    w().buQuit->click();
  });
  w().buQuit->click();
  EXPECT_EQ(closingBoxes, 1);
  EXPECT_TRUE(w().isClosed());
}

TEST_F(CloseTest, ClosingTheMainWindowEndsTheMessageLoopWhileTheReadingsWindowIsUp) {
  makeWindows();
  readings().show();
  QTimer::singleShot(0, &w(), [this] { w().buQuit->click(); });
  // Ends the loop only if closing failed to.
  QTimer failSafe;
  failSafe.setSingleShot(true);
  QObject::connect(&failSafe, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  failSafe.start(5000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  failSafe.stop();
  EXPECT_TRUE(readings().isVisible()) << "the readings window is not closed by the program";
  EXPECT_FALSE(w().testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_FALSE(readings().testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_EQ(messages, std::vector<std::string>{kClosingBox});
}

}  // namespace
