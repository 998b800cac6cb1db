// The rules every toolkit follows, held by the neutral controls.

#include "platform/gui/control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_fixture.h"

namespace gui_tests {
namespace {

using qtm614::ControlKind;

// The label names no handler, so SetUp supplies functions for the other three controls only.
constexpr qtm614::LayoutRow kRows[] = {
    {.name = "buGo", .kind = ControlKind::Button, .text = "Go", .handler = "buGoClick"},
    {.name = "eValue", .kind = ControlKind::EditBox, .text = "5", .handler = "eValueChange"},
    {.name = "cbOption", .kind = ControlKind::CheckBox, .text = "Option", .handler = "cbClick"},
    {.name = "laNote", .kind = ControlKind::Label, .text = "note"},
};
constexpr qtm614::FormLayout kLayout{
    .name = "Controls", .caption = "controls", .bounds = {0, 0, 300, 200}, .rows = kRows};

class ControlTest : public GuiFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(form.build({.events = {{"buGoClick", [this] { ++clicks; }},
                                       {"eValueChange", [this] { onChange(); }},
                                       {"cbClick", [this] { ++toggles; }}},
                            .close = {}})
                    .empty());
  }
  // The text is recorded before it is corrected. Calling setText here enters this handler again,
  // but with "800", which is not corrected, so the nesting stops after one level.
  void onChange() {
    seen.push_back(edit().text());
    // A handler that corrects what it is given, as the settings boxes do.
    if (edit().text() == "1") edit().setText("800");
  }
  qtm614::Button& button() { return form.control<qtm614::Button>("buGo"); }
  qtm614::EditBox& edit() { return form.control<qtm614::EditBox>("eValue"); }
  qtm614::CheckBox& check() { return form.control<qtm614::CheckBox>("cbOption"); }

  TestForm form{kLayout};
  int clicks = 0;
  int toggles = 0;
  std::vector<std::string> seen;  // the text at every change event
};

TEST_F(ControlTest, AnEditBoxFiresOnlyWhenItsTextBecomesDifferent) {
  EXPECT_EQ(edit().text(), "5") << "the layout's text, no event at creation";
  // Setting or typing the text that is already there must not count as a change.
  edit().setText("5");
  ui.type(edit(), "5");
  EXPECT_TRUE(seen.empty());
  edit().setText("6");
  // Typing replaces the whole text in one step, so "67" gives one event and not one for each key.
  ui.type(edit(), "67");
  ui.type(edit(), "");
  EXPECT_EQ(seen, (std::vector<std::string>{"6", "67", ""}));
}

TEST_F(ControlTest, ARewriteFromInsideTheHandlerNestsAndEndsWithTheNewText) {
  ui.type(edit(), "1");
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "800"}));
  EXPECT_EQ(edit().text(), "800");
  // The text is "800" by now, so "1" is a change again and adds another pair of events, making
  // four.
  edit().setText("1");
  EXPECT_EQ(seen.size(), 4u) << "from code exactly as typed";
  EXPECT_EQ(edit().text(), "800");
}

TEST_F(ControlTest, ADisabledButtonRefusesClicksAndCaptionsChangeWithoutEvents) {
  EXPECT_TRUE(ui.click(button()));
  button().setEnabled(false);
  EXPECT_FALSE(ui.click(button()));
  button().setCaption("Stop");
  button().setEnabled(true);
  EXPECT_TRUE(ui.click(button()));
  // The first and the last click count; the one refused while the button was disabled never
  // reached the handler.
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(button().caption(), "Stop");
  auto& label = form.control<qtm614::Label>("laNote");
  label.setCaption("changed");
  EXPECT_EQ(label.caption(), "changed");
}

TEST_F(ControlTest, ACheckBoxFiresWhenTheUserTogglesItButNotFromCode) {
  EXPECT_EQ(check().caption(), "Option");
  EXPECT_FALSE(check().isChecked());
  check().setChecked(true);
  EXPECT_EQ(toggles, 0);
  // The box was checked from code without an event, so the user's toggle clears it and is the
  // first to be counted.
  EXPECT_TRUE(ui.toggle(check()));
  EXPECT_FALSE(check().isChecked());
  EXPECT_EQ(toggles, 1);
}

TEST_F(ControlTest, NoInputReachesTheWindowsWhileAModalBoxIsOpen) {
  // Boxes now stay open until answered, so showModalMessage does not return straight away, and the
  // action scheduled for 100 ms runs while it waits.
  ui.setBoxesAnswerAtOnce(false);
  std::vector<bool> taken;
  clock->afterMs(100, [&] {
    taken = {ui.click(button()), ui.type(edit(), "9"), ui.toggle(check())};
    // Answering the box from inside the action is what lets showModalMessage return.
    ui.answerBox();
  });
  qtm614::showModalMessage("modal");
  EXPECT_EQ(taken, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(edit().text(), "5");
  EXPECT_FALSE(check().isChecked());
  // Shows that the earlier refusal came from the open box and not from the button itself.
  EXPECT_TRUE(ui.click(button())) << "input is taken again once the box is answered";
}

}  // namespace
}  // namespace gui_tests
