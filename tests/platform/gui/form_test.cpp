// A form's life: built from its layout with handlers bound by name, created once, activated
// (with or without a window manager), actions run soon, closed once, and anchored controls that
// follow a resize.

#include "platform/gui/form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_fixture.h"
#include "platform/gui/memo.h"

namespace gui_tests {
namespace {

using qtm614::ControlKind;

// The bounds are measured against the 300 by 200 form of kLayout. buCorner ends at 290 and 195, so
// it has 10 pixels to the right and 5 below to keep when the form grows; meLog stretches, and buGo
// names no anchors and stays put.
constexpr qtm614::LayoutRow kRows[] = {
    {.name = "buGo",
     .kind = ControlKind::Button,
     .text = "Go",
     .bounds = {10, 10, 80, 25},
     .handler = "buGoClick"},
    {.name = "meLog",
     .kind = ControlKind::Memo,
     .bounds = {10, 40, 280, 150},
     .anchors = qtm614::kAnchorsAll},
    {.name = "buCorner",
     .kind = ControlKind::Button,
     .bounds = {210, 170, 80, 25},
     .anchors = qtm614::kAnchorRight | qtm614::kAnchorBottom},
};
// The handler names here and in kRows must match the names CountingForm registers, letter for
// letter, since binding goes by string.
constexpr qtm614::FormLayout kLayout{.name = "Probe",
                                     .caption = "probe",
                                     .bounds = {5, 6, 300, 200},
                                     .onCreate = "FormCreate",
                                     .onActivate = "FormActivate",
                                     .onClose = "FormClose",
                                     .rows = kRows};

// A form whose handlers count their calls; its close handler keeps it open while keepOpen is set.
class CountingForm : public qtm614::Form {
 public:
  CountingForm() : Form(kLayout) {
    buildOrAbort({.events = {{"FormCreate", [this] { onCreate(); }},
                             {"FormActivate", [this] { ++activations; }},
                             {"buGoClick", [] {}}},
                  .close = {{"FormClose", [this](qtm614::CloseAction& action) {
                               // Counted before the veto below, so a close that the handler
                               // refuses adds to closes as well.
                               ++closes;
                               if (keepOpen) action = qtm614::CloseAction::None;
                               // A close asked for while this handler runs must come back false
                               // without calling the handler again, or this line would recurse.
                               if (closeAgainInside) secondCloseWent = close();
                             }}}});
  }
  void onCreate() {
    ++creates;
    // True when createForm has filled reference before FormCreate runs; a form created through
    // another pointer records false while reference points elsewhere.
    sawReference = reference == this;
  }
  static inline CountingForm* reference = nullptr;
  int creates = 0;
  int activations = 0;
  int closes = 0;
  bool keepOpen = false;
  bool closeAgainInside = false;
  bool secondCloseWent = false;
  bool sawReference = false;
};

class FormTest : public GuiFixture {
 protected:
  // The static outlives the forms of a test, so it is cleared to keep a pointer to a destroyed
  // form out of the next one.
  void TearDown() override { CountingForm::reference = nullptr; }
};

TEST_F(FormTest, CreationRunsOnceWithTheReferenceAlreadySetAndTheFirstFormIsTheMain) {
  auto first = qtm614::createForm(CountingForm::reference);
  EXPECT_TRUE(first->sawReference);
  EXPECT_EQ(first->creates, 1);
  CountingForm* other = nullptr;
  auto second = qtm614::createForm(other);
  EXPECT_TRUE(first->isMainForm());
  EXPECT_FALSE(second->isMainForm());
  // second is still alive at this point, yet the main role goes to third, the next form created.
  first.reset();
  auto third = qtm614::createForm(other);
  EXPECT_TRUE(third->isMainForm()) << "a new main form once the old one is gone";
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(third->caption(), "probe");
  EXPECT_EQ(third->bounds(), (qtm614::Rect{5, 6, 300, 200}));
}

TEST_F(FormTest, AHandlerNameWithoutAHandlerOrATwiceUsedNameIsAFaultAtCreation) {
  static constexpr qtm614::LayoutRow rows[] = {
      {.name = "buA", .kind = ControlKind::Button, .handler = "buAClik"},  // misspelt
      {.name = "buA", .kind = ControlKind::Button},
      {.name = "buB", .kind = ControlKind::Button, .handler = "buBClick"},
  };
  static constexpr qtm614::FormLayout layout{
      .name = "Faulty", .caption = "", .bounds = {}, .onActivate = "FormActivat", .rows = rows};
  TestForm form(layout);
  // build hands back its faults as text, and a fault does not stop the rest: buB's handler is
  // still bound, as the last check shows. The list is compared in order, with the form's own event
  // first.
  const std::vector<std::string> faults = form.build(
      {.events = {{"buAClick", [] {}}, {"buBClick", [] {}}, {"FormActivate", [] {}}}, .close = {}});
  EXPECT_EQ(faults, (std::vector<std::string>{"Faulty.OnActivate: no handler named \"FormActivat\"",
                                              "Faulty.buA: no handler named \"buAClik\"",
                                              "Faulty: two controls named \"buA\""}));
  EXPECT_TRUE(form.control<qtm614::Button>("buB").hasHandler());
}

TEST_F(FormTest, AShownFormIsActivatedByTheWindowManagerOnceAndTheFallbackStaysQuiet) {
  auto form = qtm614::createForm(CountingForm::reference);
  form->show();
  EXPECT_EQ(form->activations, 0) << "through the event queue, not inside show()";
  ui.processMessages();
  EXPECT_EQ(form->activations, 1);
  // Two seconds of virtual time take the form past the half-second fallback, which must not add a
  // second activation.
  ui.runFor(2000);
  EXPECT_EQ(form->activations, 1);
}

TEST_F(FormTest, WithoutAWindowManagerTheFallbackActivatesOnceAfterHalfASecond) {
  ui.setWindowManager(false);
  auto form = qtm614::createForm(CountingForm::reference);
  form->show();
  // The clock is virtual, so the limit is exact: nothing at 499 ms, the activation at 500, and no
  // other in the 5000 ms that follow.
  ui.runFor(499);
  EXPECT_EQ(form->activations, 0);
  ui.runFor(1);
  EXPECT_EQ(form->activations, 1);
  ui.runFor(5000);
  EXPECT_EQ(form->activations, 1);
}

// What runSoon asks for runs at a later pump, not inside the caller, once; a second request
// before it ran replaces the first.
TEST_F(FormTest, RunSoonRunsTheLatestActionOnceAtALaterPump) {
  auto form = qtm614::createForm(CountingForm::reference);
  std::vector<std::string> ran;
  ui.post([&] {
    form->runSoon([&] { ran.push_back("first"); });
    form->runSoon([&] { ran.push_back("second"); });
    ui.processMessages();  // a pump inside the same handler, before the timer's millisecond
    ran.push_back("handler ends");
  });

  // Runs the posted handler. Neither pump moves the virtual clock, so the one-millisecond timer is
  // not due and just the handler's last line is recorded.
  ui.processMessages();
  EXPECT_EQ(ran, std::vector<std::string>{"handler ends"});
  ui.runFor(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"handler ends", "second"}));
  ui.runFor(5000);
  EXPECT_EQ(ran.size(), 2u) << "once";

  // The outer action asks again while it runs. That request must survive the end of the running
  // one and needs its own millisecond: outer at the first runFor(1), inner at the second.
  form->runSoon([&] { form->runSoon([&] { ran.push_back("asked from inside"); }); });
  ui.runFor(1);
  EXPECT_EQ(ran.size(), 2u);
  ui.runFor(1);
  EXPECT_EQ(ran.back(), "asked from inside");
}

TEST_F(FormTest, TheMainFormClosesOnceAndEndsTheLoopWhileOtherFormsIgnoreCloses) {
  auto main = qtm614::createForm(CountingForm::reference);
  CountingForm* other = nullptr;
  auto second = qtm614::createForm(other);
  second->show();
  EXPECT_FALSE(ui.pressCloseBox(*second));
  EXPECT_TRUE(second->isVisible());
  EXPECT_EQ(second->closes, 0);

  main->keepOpen = true;
  // This refused close is the first of the two counted in closes; the press of the close box below
  // is the second, and the nested close adds none.
  EXPECT_FALSE(main->close()) << "the close handler kept it open";
  EXPECT_FALSE(ui.quitRequested());
  main->keepOpen = false;
  main->closeAgainInside = true;
  main->show();
  EXPECT_TRUE(ui.pressCloseBox(*main));
  EXPECT_FALSE(main->secondCloseWent) << "a close from inside the close handler does nothing";
  EXPECT_EQ(main->closes, 2);
  EXPECT_TRUE(main->isClosed());
  EXPECT_FALSE(main->isVisible());
  EXPECT_TRUE(ui.quitRequested());
  EXPECT_FALSE(main->close());
  EXPECT_EQ(main->closes, 2) << "FormClose runs once per close that goes through";
  EXPECT_TRUE(second->isVisible()) << "the other window stays until the end";
}

TEST_F(FormTest, AnchoredControlsFollowTheClientArea) {
  auto form = qtm614::createForm(CountingForm::reference);
  // The form grows by 100 and 60. meLog takes that as size, 280 + 100 and 150 + 60; buCorner takes
  // it as position, 210 + 100 and 170 + 60, and keeps its size.
  form->toolkitResized(400, 260);
  EXPECT_EQ(form->control<qtm614::Memo>("meLog").bounds(), (qtm614::Rect{10, 40, 380, 210}));
  EXPECT_EQ(form->control<qtm614::Button>("buCorner").bounds(), (qtm614::Rect{310, 230, 80, 25}));
  EXPECT_EQ(form->control<qtm614::Button>("buGo").bounds(), (qtm614::Rect{10, 10, 80, 25}));
  EXPECT_EQ(form->bounds(), (qtm614::Rect{5, 6, 400, 260}));
}

}  // namespace
}  // namespace gui_tests
