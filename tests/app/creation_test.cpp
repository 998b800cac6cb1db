// The main window right after the program entry made it: defaults, layout, bindings.

#include <algorithm>

#include "platform/gui/application.h"
#include "platform/gui/memo.h"
#include "platform/tmex/testing/scripted_port.h"
#include "window_fixture.h"

namespace {

class CreationTest : public WindowFixture {};

// What a control shows: a caption, an edit box's text, or a memo's lines one per line.
std::string shownText(const qtm614::Control& control) {
  // The pointer form of dynamic_cast gives null when the type does not fit, so the first type that
  // matches decides what is returned.
  if (const auto* button = dynamic_cast<const qtm614::Button*>(&control)) return button->caption();
  if (const auto* label = dynamic_cast<const qtm614::Label*>(&control)) return label->caption();
  if (const auto* box = dynamic_cast<const qtm614::CheckBox*>(&control)) return box->caption();
  if (const auto* edit = dynamic_cast<const qtm614::EditBox*>(&control)) return edit->text();
  if (const auto* memo = dynamic_cast<const qtm614::Memo*>(&control)) {
    std::string lines;
    // The break goes between lines only: lines "a" and "b" give "a", a break and "b", and a memo
    // without lines gives an empty string.
    for (int i = 0; i < memo->lineCount(); ++i) lines += (i > 0 ? "\n" : "") + memo->line(i);
    return lines;
  }
  // A control of another kind counts as showing nothing, so a row of the layout table that expects
  // text would fail for it.
  return {};
}

// Checks each setting twice, as the text in its edit box and as the field filled from that text.
// The chip ID shows the difference: the box has points between the groups, the field holds the 16
// digits alone.
TEST_F(CreationTest, WithoutASettingsFileTheDefaultsAreShownAndTakenIn) {
  // The port is in place before the windows are made, so a driver call during their creation would
  // be recorded and fail the check below.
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
  EXPECT_TRUE(messages().empty());
}

TEST_F(CreationTest, ReadingButtonsAreDisabledAndTimersOff) {
  makeWindows();
  EXPECT_FALSE(w().buTakeTture->isEnabled());
  EXPECT_FALSE(w().buReadRepeatedlyToggle->isEnabled());
  // The other three buttons of the main window are usable from the start. The name is added to the
  // message because a failure in a loop would not tell which button it was.
  for (qtm614::Button* b : {w().buQuit, w().buTmpTestThing, w().buTryGetGoing}) {
    EXPECT_TRUE(b->isEnabled()) << b->name();
  }
  EXPECT_FALSE(w().tiReadRepeatedly->isEnabled());
  EXPECT_FALSE(w().tiWaitTimer->isEnabled());
  EXPECT_FALSE(w().boReadingRepeatedly);
  EXPECT_EQ(w().liCycles, 0);
  EXPECT_EQ(w().liEvents, 0);
  EXPECT_EQ(w().buReadRepeatedlyToggle->caption(), "Read Tture Repeatedly");
}

TEST_F(CreationTest, CaptionsAndTitle) {
  makeWindows();
  EXPECT_EQ(w().caption(), "QTM614- 1-Wire demostration. Version: 29 Aug 16**B**");
  EXPECT_EQ(qtm614::applicationTitle(), "QTM614");
  // The readings layout has the caption "ReadingsF1" and a memo with text in it. This caption and
  // the empty memo therefore also show that the window's FormCreate has run.
  EXPECT_EQ(readings().caption(), "Temperature readings from QTM614");
  EXPECT_EQ(readings().meReadings->lineCount(), 0);
  EXPECT_TRUE(w().isMainForm());
  EXPECT_EQ(qtm614f1, &w());
  // The same window seen through its OneWireWindowFields base. The cast makes the compared address
  // that of the base part, which need not equal the address of the whole object.
  EXPECT_EQ(pOneWireWindowFields, static_cast<OneWireWindowFields*>(&w()));
  EXPECT_EQ(ReadingsF1, &readings());
}

TEST_F(CreationTest, ControlsStandWhereTheLayoutPutsThem) {
  makeWindows();
  // Places are left, top, width and height. For example, meMsgs starts at 410 and is 88 high, so
  // it ends at 498, 8 above meMsgsConcise at 506. A control that is moved, resized or given
  // another text needs its row here changed too.
  const struct {
    const char* name;
    const char* text;
    qtm614::Rect place;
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
    const qtm614::Control* control = w().findControl(c.name);
    // An assertion and not an expectation, because the lines below use the pointer: a misspelt or
    // missing name ends the test here.
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(control->bounds(), c.place) << c.name;
    EXPECT_EQ(shownText(*control), c.text) << c.name;
    // Labels and the check box size themselves to their text, except the fixed-size debug label.
    const bool sizesItself = control->kind() == qtm614::ControlKind::Label ||
                             control->kind() == qtm614::ControlKind::CheckBox;
    // The name is a plain character pointer, so one side is made a std::string to compare the text
    // and not the address. For laPortNum, a label, true is expected; for laDebug, also a label,
    // false; for buQuit, a button, false.
    EXPECT_EQ(control->row().autoSize, sizesItself && c.name != std::string("laDebug")) << c.name;
  }
  // This label is checked apart from the table, and less strictly: its text must not be empty and
  // its left and top are fixed, while its width and height are left open.
  EXPECT_FALSE(w().laTutsURL->caption().empty());
  EXPECT_EQ(w().laTutsURL->bounds().left, 19);
  EXPECT_EQ(w().laTutsURL->bounds().top, 10);
  EXPECT_EQ(w().bounds(), (qtm614::Rect{7, 114, 469, 609}));
  // Unlike the readings window, whose layout turns the border icons off, the main window has them.
  EXPECT_TRUE(w().layout().borderIcons);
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
  std::vector<const qtm614::Control*> focusable;
  for (const auto& control : w().controls()) {
    // A negative tab order leaves a control out of the list; the expected names contain no label.
    if (control->row().tabOrder >= 0) focusable.push_back(control.get());
  }
  // Stable, so that controls with equal tab orders keep their order in the window and the result
  // does not vary. Only the resulting sequence is compared, so gaps in the numbers do not matter.
  std::stable_sort(focusable.begin(), focusable.end(), [](const auto* a, const auto* b) {
    return a->row().tabOrder < b->row().tabOrder;
  });
  std::vector<std::string> order;
  for (const auto* control : focusable) order.push_back(control->name());
  EXPECT_EQ(order, expected);

  for (const auto& control : w().controls()) {
    // The loop covers all controls of the window, so a further control with a bold font has to be
    // added to this condition.
    const bool bold = control->name() == "laBadFlaw" || control->name() == "laBadFlaw1";
    EXPECT_EQ(control->row().font, bold ? qtm614::FontKind::BoldSystem16 : qtm614::FontKind::Window)
        << control->name();
  }
  for (const qtm614::Memo* pane : {w().meMsgs, w().meMsgsConcise}) {
    EXPECT_EQ(pane->row().scrollBars, qtm614::ScrollBars::Both) << pane->name();
  }
}

TEST_F(CreationTest, TheSpareButtonShowsItsMessageAndChangesNothing) {
  makeWindows();
  // The port text and the event count are noted before the click, so the test compares with what
  // was there and does not depend on the default values.
  const std::string portBefore = w().ePortNum->text();
  const auto eventsBefore = w().liEvents;
  ui.click(*w().buTmpTestThing);
  EXPECT_EQ(messages(), std::vector<std::string>{
                            "Does nothing at moment... 28 Aug 16, 12:04... could be re-purposed."});
  EXPECT_EQ(w().ePortNum->text(), portBefore);
  EXPECT_EQ(w().liEvents, eventsBefore);
  EXPECT_FALSE(w().isClosed());
}

}  // namespace
