// The main window right after the program entry made it: defaults, layout, bindings.

#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "platform/gui/memo.h"
#include "platform/tmex/testing/scripted_port.h"
#include "window_fixture.h"

namespace {

class CreationTest : public WindowFixture {};

TEST_F(CreationTest, WithoutASettingsFileTheDefaultsAreShownAndTakenIn) {
  qtm614::tmex::ScriptedPort port;
  makeWindows();
  EXPECT_EQ(w().ePortNum->text(), "99");
  EXPECT_EQ(w().eAdapterType->text(), "99");
  EXPECT_EQ(w().eChipID0->text(), "1111.2222.3333.4444");
  EXPECT_EQ(w().eWaitBetweenHalvesOfTtureRead->text(), "1000");
  EXPECT_EQ(w().eSecsBtwReads->text(), "1");
  EXPECT_TRUE(w().cbShowRawValues->isChecked());
  EXPECT_EQ(w().siPortNum, 99);
  EXPECT_EQ(w().siAdapterType, 99);
  EXPECT_EQ(w().sChipID[0].str(), "1111222233334444");
  EXPECT_TRUE(w().boGoodChipID0);
  EXPECT_EQ(w().wWaitBetweenHalvesOfTtureRead, 1000);
  EXPECT_EQ(w().wSecsBtwReads, 1);
  EXPECT_TRUE(port.calls().empty()) << "no driver call before the first activation";
  EXPECT_TRUE(messages.empty());
}

TEST_F(CreationTest, ReadingButtonsAreDisabledAndTimersOff) {
  makeWindows();
  EXPECT_FALSE(w().buTakeTture->isEnabled());
  EXPECT_FALSE(w().buReadRepeatedlyToggle->isEnabled());
  for (QPushButton* b : {w().buQuit, w().buTmpTestThing, w().buTryGetGoing}) {
    EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
  }
  EXPECT_FALSE(w().tiReadRepeatedly.isActive());
  EXPECT_FALSE(w().tiWaitTimer.isActive());
  EXPECT_FALSE(w().boReadingRepeatedly);
  EXPECT_EQ(w().liCycles, 0);
  EXPECT_EQ(w().liEvents, 0);
  EXPECT_EQ(w().buReadRepeatedlyToggle->text(), "Read Tture Repeatedly");
}

TEST_F(CreationTest, CaptionsAndTitle) {
  makeWindows();
  EXPECT_EQ(w().windowTitle(), "QTM614- 1-Wire demostration. Version: 29 Aug 16**B**");
  EXPECT_EQ(QCoreApplication::applicationName(), "QTM614");
  EXPECT_EQ(readings().windowTitle(), "Temperature readings from QTM614");
  EXPECT_EQ(readings().meReadings->lineCount(), 0);
  EXPECT_TRUE(w().isMainForm());
  EXPECT_EQ(qtm614f1, &w());
  EXPECT_EQ(pMainWindowState, static_cast<MainWindowState*>(&w()));
  EXPECT_EQ(ReadingsF1, &readings());
}

TEST_F(CreationTest, ControlsStandWhereTheLayoutPutsThem) {
  makeWindows();
  const struct {
    const char* name;
    const char* text;
    QRect place;
  } layout[] = {
      {"buQuit", "Quit", {352, 119, 75, 25}},
      {"buTakeTture", "Take One  Tture Reading", {8, 119, 168, 25}},
      {"meMsgs", "meMsgs", {9, 410, 439, 88}},
      {"laDebug", "laDebug", {10, 155, 232, 13}},
      {"laThreeConstTweak",
       "Set Adapter type, port and chip ID to read temperatures",
       {11, 99, 273, 13}},
      {"eAdapterType", "99", {88, 184, 40, 21}},
      {"ePortNum", "99", {216, 184, 40, 21}},
      {"laPortNum", "Port number", {144, 188, 59, 13}},
      {"laAdapterType", "Adapter type", {8, 188, 64, 13}},
      {"eChipID0", "1111.2222.3333.4444", {144, 304, 248, 21}},
      {"laChipID0a", "Chip \"0\" ID", {24, 304, 52, 13}},
      {"laChipID0b", "(Decimal points allowed)", {24, 320, 115, 13}},
      {"buTmpTestThing", "buTmpTestThing", {304, 147, 123, 25}},
      {"meMsgsConcise", "meMsgsConcise", {8, 506, 442, 90}},
      {"cbShowRawValues", "Show Raw Values", {10, 384, 102, 17}},
      {"eWaitBetweenHalvesOfTtureRead", "1000", {48, 217, 48, 21}},
      {"laWaitBetweenHalvesOfTtureRead", "TT R W", {8, 218, 35, 13}},
      {"laWaitBetweenHalvesOfTtureRead1",
       "TT R W: Tture Read Wait Delay (800 marginal, 1600 rec'd)",
       {8, 241, 280, 13}},
      {"buReadRepeatedlyToggle", "Read Tture Repeatedly", {184, 119, 160, 25}},
      {"laBadFlaw",
       "Flaw: 'Frozen' while converting. But \"Quit\" (etc) processed",
       {17, 41, 376, 16}},
      {"laBadFlaw1", "as soon as conversion done. And other apps run normally.", {16, 64, 379, 16}},
      {"laCycles", "laCycles", {304, 99, 39, 13}},
      {"laEWaitBetweenMsg",
       "<< This edit box behaves differently from most. Won't accect a low number",
       {96, 221, 364, 13}},
      {"eSecsBtwReads", "1", {9, 264, 48, 21}},
      {"laESecsBtwReads", "<< Seconds between readings in \"Do Repeatedly\"", {63, 268, 241, 13}},
      {"buTryGetGoing", "< < < Try these settings", {272, 182, 152, 25}},
  };
  for (const auto& c : layout) {
    auto* control = w().findChild<QWidget*>(c.name);
    ASSERT_NE(control, nullptr) << c.name;
    if (qobject_cast<QLabel*>(control) != nullptr || qobject_cast<QCheckBox*>(control) != nullptr) {
      // Keeps its place and height and is at least as long as its text needs.
      QWidget* label = control;
      EXPECT_EQ(label->pos(), c.place.topLeft()) << c.name;
      EXPECT_EQ(label->height(), c.place.height()) << c.name;
      EXPECT_GE(label->width(), std::max(c.place.width(), label->sizeHint().width())) << c.name;
      EXPECT_LE(label->geometry().right(), w().width()) << c.name << " stays inside the window";
    } else {
      EXPECT_EQ(control->geometry(), c.place) << c.name;
    }
    QString text = control->property("text").toString();
    if (auto* memo = qobject_cast<qtm614::Memo*>(control)) text = memo->toPlainText();
    EXPECT_EQ(text.toStdString(), c.text) << c.name;
  }
  EXPECT_FALSE(w().laTutsURL->text().isEmpty());
  EXPECT_EQ(w().laTutsURL->pos(), QPoint(19, 10));
  EXPECT_GE(w().laTutsURL->width(), w().laTutsURL->sizeHint().width());
  EXPECT_LE(w().laTutsURL->geometry().right(), w().width());
  EXPECT_EQ(w().size(), QSize(469, 609));
  EXPECT_EQ(w().pos(), QPoint(7, 114));
}

TEST_F(CreationTest, TabOrderFontsAndPanes) {
  makeWindows();
  const std::vector<std::string> expected = {"buQuit",
                                             "buTakeTture",
                                             "meMsgs",
                                             "eAdapterType",
                                             "ePortNum",
                                             "eChipID0",
                                             "buTmpTestThing",
                                             "meMsgsConcise",
                                             "cbShowRawValues",
                                             "eWaitBetweenHalvesOfTtureRead",
                                             "buReadRepeatedlyToggle",
                                             "eSecsBtwReads",
                                             "buTryGetGoing"};
  std::vector<std::string> order;
  QWidget* widget = w().buQuit;
  do {
    if ((widget->focusPolicy() & Qt::TabFocus) != 0)
      order.push_back(widget->objectName().toStdString());
    widget = widget->nextInFocusChain();
  } while (widget != w().buQuit && order.size() < 40);
  EXPECT_EQ(order, expected);

  for (QLabel* bold : {w().laBadFlaw, w().laBadFlaw1}) {
    EXPECT_TRUE(bold->font().bold());
    EXPECT_EQ(bold->font().families().value(0), "System");
    EXPECT_GT(bold->font().pixelSize(), w().laCycles->font().pixelSize());
    EXPECT_LE(QFontMetrics(bold->font()).height(), bold->height()) << "not cut at the bottom";
  }
  EXPECT_FALSE(w().laCycles->font().bold());
  EXPECT_EQ(w().laCycles->font().pixelSize(), 10);
  for (qtm614::Memo* pane : {w().meMsgs, w().meMsgsConcise}) {
    EXPECT_EQ(pane->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(pane->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(pane->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  }
}

TEST_F(CreationTest, TheSpareButtonShowsItsMessageAndChangesNothing) {
  makeWindows();
  const std::string portBefore = w().ePortNum->text().toStdString();
  const auto eventsBefore = w().liEvents;
  w().buTmpTestThing->click();
  EXPECT_EQ(messages, std::vector<std::string>{
                          "Does nothing at moment... 28 Aug 16, 12:04... could be re-purposed."});
  EXPECT_EQ(w().ePortNum->text().toStdString(), portBefore);
  EXPECT_EQ(w().liEvents, eventsBefore);
  EXPECT_FALSE(w().isClosed());
}

}  // namespace
